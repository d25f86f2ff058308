// The snapshot payload: one ReplicaDelta in the variable-width form, the size functions that give its exact
// encoded length without encoding (whole, and per entry for the snapshot budget), and the decoder of a payload
// that came from outside. Sizes, the encoder and the decoder run over one field list per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "base/byte_writer.h"
#include "replica/delta.h"

namespace replica {

// Limits a hostile snapshot cannot make a client exceed.
inline constexpr uint32_t MAX_REPLICA_PLAYERS = 4096;    // player rows of a Replica
inline constexpr uint32_t MAX_REPLICA_OBJECTS = 65536;   // object rows of a Replica
inline constexpr uint16_t MAX_OBJECT_PARTS = 256;        // parts of one object
inline constexpr uint64_t MAX_DELTA_PARTS = 65536;       // part slots one payload may make, all objects together

struct DecodeError {
  enum class Kind : uint8_t {
    EndOfInput,   // the bytes ended inside a field, or a count promised more than is left
    BadLead,      // an unsigned integer led by 254 or 255
    TooWide,      // an integer beyond its field's width
    BadBool,      // a bool byte other than 0 or 1
    BadTag,       // an option tag other than 0 or 1
    BadMask,      // an object's change mask with bits above the twelve it has
    BadRow,       // a row or index outside the count the payload gives for its list
    OverLimit,    // a count above one of the limits a client keeps
  };
  Kind kind = Kind::EndOfInput;
  std::string_view field;  // the field being read (a static text)
  size_t pos = 0;          // where the failing read began (the end of the payload for row checks)
  uint64_t value = 0;      // EndOfInput: bytes needed; others: the value found

  // "{field}: truncated at {pos} (+{value})", "{field}: lead byte {value} at {pos}", "{field}: {value} too wide
  // at {pos}", "{field}: bool byte {value} at {pos}", "{field}: option tag {value} at {pos}", "{field}: change
  // mask {value} at {pos}", "{field}: row {value} outside its count", "{field}: {value} over the limit".
  std::string text() const;
};

template <class T>
using DecodeResult = tl::expected<T, DecodeError>;

// A writer that disagreed with its size function: what the sizes promised and what was left unwritten.
struct EncodeError {
  size_t size = 0;  // bytes the size functions gave
  size_t left = 0;  // bytes not written; 0 when the fields outgrew the size

  // "a delta encodes: {left} of its {size} bytes left unwritten", "a delta encodes: its fields outgrew its {size}
  // bytes".
  std::string text() const;
};

// The payload bytes (without the type byte), written into a buffer of exactly delta_size bytes. The error exists
// for a size function out of step with its writer; the snapshot's caller stops the program on it.
tl::expected<std::vector<uint8_t>, EncodeError> encode(const ReplicaDelta& delta);
// The exact length of encode(delta).
size_t delta_size(const ReplicaDelta& delta);
// The payload read back: every count is checked against the bytes left and the limits above, every row against
// the count of its list, and every index against its object's part count. Bytes after the payload are ignored.
DecodeResult<ReplicaDelta> decode(std::span<const uint8_t> payload);

// Exact sizes of the entries the snapshot budget weighs, rows included.
size_t item_size(const ObjectDelta& object);
size_t player_entry_size(const std::pair<uint32_t, ReplicaPlayer>& entry);
size_t own_object_size(const std::pair<uint32_t, OwnObjectState>& entry);
size_t event_size(const SnapshotEvent& event);
size_t placed_size(const ReplicaPlaced& placed);
size_t placed_gone_size(uint32_t row);  // one row of the `placed_gone` list
size_t inputs_list_size(const std::vector<std::pair<uint32_t, std::optional<ReplicaInputs>>>& inputs);
size_t names_list_size(const std::vector<std::pair<uint32_t, std::string>>& names);
size_t chat_list_size(const std::vector<ChatLine>& chat);
size_t hundredths_size(const std::vector<HundredthsInput>& hundredths);
size_t parts_size(const PartsChange& parts);

// A list of ids as a packed id set, and its size (order and repeats are not kept).
void write_packed(base::ByteWriter& out, std::span<const uint32_t> ids);
size_t packed_size(std::span<const uint32_t> ids);

}  // namespace replica
