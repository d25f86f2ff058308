// The datagrams of the client protocol: the type byte that leads each one, the records the Hello, Welcome and
// Client datagrams carry, and their fixed-width form (little-endian fields in declared order, u64 counts and
// lengths, 0/1 bools and option tags). Decoders read only the bytes they are given and stop after the record;
// encoders compute the exact size first and reserve once, so the form of a record is unique. A list count that the
// bytes left cannot hold at its elements' smallest size (that of a default element) fails at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace server {

inline constexpr uint32_t PROTOCOL_VERSION = 5;
inline constexpr uint32_t HELLO_MAGIC = 0x006B7A71;  // bytes 0x71 0x7A 0x6B 0x00 on the wire

// The proof of a client's address that the server hands out and the client repeats (never 0).
using Ticket = uint64_t;

// The largest UDP payload over IPv4; nothing longer can arrive or be sent.
inline constexpr size_t MAX_DATAGRAM_BYTES = 65507;
// A Welcome datagram is cut to this size by dropping welcome lines from the end.
inline constexpr size_t MAX_WELCOME_DATAGRAM_BYTES = 1472;
// However many elements a datagram declares, a decoder reserves at most this much for a list up front.
inline constexpr size_t MAX_LIST_RESERVE_BYTES = size_t{1} << 20;

// Byte offsets inside a datagram.
inline constexpr size_t TICKET_OFFSET = 1;         // Client, Leave and Ticket datagrams: the u64 ticket
inline constexpr size_t CLIENT_PACKET_OFFSET = 9;  // Client datagram: the ClientPacket after the ticket

enum class PacketType : uint8_t {
  Hello = 1,     // client to server: HelloPacket
  Welcome = 2,   // server to client: Welcome
  Client = 3,    // client to server: ticket, then ClientPacket
  Snapshot = 4,  // server to client: the snapshot payload in its own variable-width form
  Leave = 5,     // client to server: ticket; later bytes ignored
  Ticket = 6,    // server to client: ticket (9 bytes in all)
  Refuse = 7,    // server to client: RefuseReason (2 bytes in all)
};
std::string_view name(PacketType type);

// The type of a datagram from its first byte; none for an empty datagram or an unknown first byte.
std::optional<PacketType> packet_type(std::span<const uint8_t> datagram);

enum class RefuseReason : uint8_t {
  WrongProtocol = 1,  // the Hello's protocol is not PROTOCOL_VERSION
  ServerFull = 2,     // no room for another client
};
std::string_view name(RefuseReason reason);
// True for the values that exist; a Refuse byte naming no value is refused.
bool known(RefuseReason reason);

struct HelloPacket {
  uint32_t magic = HELLO_MAGIC;
  uint32_t protocol = PROTOCOL_VERSION;
  uint64_t token = 0;  // 0 on a first try, else the Ticket the server sent
  uint32_t team = 0;   // side asked for: 0 automatic, 1 or 2 (admission takes larger values as 2)
  uint32_t kit = 0;    // kit index asked for
  std::string name{};    // UTF-8, as the client sent it

  bool operator==(const HelloPacket&) const = default;
};

struct Welcome {
  std::string mod{};    // mod name of the server's command line
  std::string level{};  // level name of the command line
  std::string mode{};   // "--mode" as typed
  uint32_t player = 0;             // the client's row in the player table
  std::vector<std::string> lines{};  // welcome lines, as many as fit (cut_welcome_lines)

  bool operator==(const Welcome&) const = default;
};

// One control input for one tick: a PlayerInput index (not checked here) and its value.
struct InputValue {
  uint64_t index = 0;
  float value = 0.0f;

  bool operator==(const InputValue&) const = default;
};

struct Action {
  uint64_t step = 0;  // the simulation tick the inputs are for
  std::vector<InputValue> inputs{};

  bool operator==(const Action&) const = default;
};

struct RadioCall {
  uint32_t seq = 0;  // numbers the client's radio messages, so a repeat is filed once
  uint8_t menu = 0;
  uint8_t item = 0;

  bool operator==(const RadioCall&) const = default;
};

struct SpawnRequest {
  std::optional<uint64_t> spawn_group{};  // a spawn group id, or none for no preference
  uint8_t kit = 0;

  bool operator==(const SpawnRequest&) const = default;
};

struct ChatLine {
  uint32_t seq = 0;     // numbers the client's chat lines
  bool to_all = false;  // true: for everybody; false: for the sender's side
  std::string text{};     // UTF-8

  bool operator==(const ChatLine&) const = default;
};

struct ClientPacket {
  std::optional<uint64_t> ack{};  // tick of the newest snapshot the client has applied
  std::vector<Action> actions{};
  std::vector<RadioCall> radio{};
  std::optional<SpawnRequest> spawn{};
  bool hold = false;
  std::vector<ChatLine> chat{};

  bool operator==(const ClientPacket&) const = default;
};

// Why a record did not decode. Positions count from the start of the bytes handed to the decoder.
struct DecodeError {
  enum class Kind : uint8_t {
    EndOfInput,     // the bytes ended inside a field, or a count promised more than is left
    InvalidUtf8,    // a text that is not valid UTF-8
    BadBool,        // a bool byte other than 0 or 1
    BadTag,         // an option tag other than 0 or 1
    UnknownReason,  // a Refuse byte that names no RefuseReason
  };
  Kind kind = Kind::EndOfInput;
  std::string_view field;  // the field being read (a static text)
  size_t pos = 0;          // where the failing read began
  uint64_t need = 0;       // EndOfInput: bytes the read needed
  uint8_t byte = 0;        // BadBool, BadTag, UnknownReason: the byte found

  // "{field}: truncated at {pos} (+{need})", "{field}: text at {pos} is not valid UTF-8",
  // "{field}: bool byte {byte} at {pos}", "{field}: option tag {byte} at {pos}",
  // "{field}: refuse reason {byte} at {pos}".
  std::string text() const;
};

template <class T>
using DecodeResult = tl::expected<T, DecodeError>;

// The Client datagram's body (from CLIENT_PACKET_OFFSET). Bytes after the record are ignored.
DecodeResult<ClientPacket> read_client_packet(std::span<const uint8_t> body);
size_t client_packet_size(const ClientPacket& packet);
std::vector<uint8_t> encode_client_packet(const ClientPacket& packet);

}  // namespace server

namespace udp {

using server::ClientPacket;
using server::DecodeResult;
using server::HelloPacket;
using server::RefuseReason;
using server::Ticket;
using server::Welcome;

// Record bodies: the bytes after the type byte. Bytes after the record are ignored.
DecodeResult<HelloPacket> read_hello(std::span<const uint8_t> body);
DecodeResult<Welcome> read_welcome(std::span<const uint8_t> body);
// The ticket of a Client, Leave or Ticket datagram.
DecodeResult<Ticket> read_ticket(std::span<const uint8_t> body);
DecodeResult<RefuseReason> read_refuse(std::span<const uint8_t> body);

size_t hello_size(const HelloPacket& hello);
std::vector<uint8_t> encode_hello(const HelloPacket& hello);

// 36 bytes plus the lengths of the three texts, plus 8 and the length of each line.
size_t welcome_size(const Welcome& welcome);
// Drops lines from the end while the Welcome datagram (type byte included) would be longer than
// MAX_WELCOME_DATAGRAM_BYTES. A Welcome without lines is left as it is, whatever its size.
void cut_welcome_lines(Welcome& welcome);
// The Welcome as it is, without the type byte; the caller cuts the lines first.
std::vector<uint8_t> encode_welcome(const Welcome& welcome);

// Whole datagrams, type byte first.
std::vector<uint8_t> hello_datagram(const HelloPacket& hello);
std::vector<uint8_t> welcome_datagram(const Welcome& welcome);
std::vector<uint8_t> client_datagram(Ticket ticket, const ClientPacket& packet);
std::vector<uint8_t> leave_datagram(Ticket ticket);
std::vector<uint8_t> ticket_datagram(Ticket ticket);
std::vector<uint8_t> refuse_datagram(RefuseReason reason);

}  // namespace udp
