// The move step's trace lines with their switches on. In a program of its own: the switches are read once a
// process, so every case sets them all before the first read.
#include <gtest/gtest.h>

#include "support/test_os.h"

namespace {

void switches_on() {
  test_os::set_env("CORVALISK_BOTS_ACTIONS", "1");
  test_os::set_env("CORVALISK_COVER_TRACE", "1");
}

TEST(MovesTraces, SwitchesAreSet) { switches_on(); }

}  // namespace
