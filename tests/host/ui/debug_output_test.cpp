// The host's debug output: printf-style formatting of UTF-16 text, and its capture.
#include <gtest/gtest.h>

#include <hostapp/ui/debug_output.h>
#include <sdk/debugprint.h>

namespace {

// Formats text through DebugPrint and reads it back through a capture, then checks where a capture
// begins and ends.
TEST(DebugOutput, FormatsTheConversionsItTakes) {
    ScopedDebugCapture capture;
    DebugPrint(_M("%d\n"), static_cast<unsigned int>(65535));
    DebugPrint(_M("[%5d|%-3i|%u|%x|%X|%04x]"), -42, 7, 4000000000u, 255u, 255u, 10u);
    // A null string prints as (null), and an unknown conversion such as %q is copied as it stands.
    DebugPrint(_M("%s and %s, %c%c %% %q"), _M("Grüße"), static_cast<const MCHAR*>(nullptr), 'o',
               'k');
    EXPECT_EQ(capture.Text(),
              MSTR(_M("65535\n[  -42|7  |4000000000|ff|FF|000a]Grüße and (null), ok % %q")));
}

TEST(DebugOutput, ACaptureHoldsOnlyWhatWasWrittenWhileItRan) {
    DebugPrint(_M("before\n"));
    HostBeginDebugCapture();
    DebugPrint(_M("one\n"));
    // Beginning again drops "one", which the first capture had already taken.
    HostBeginDebugCapture();
    DebugPrint(_M("two\n"));
    EXPECT_EQ(HostEndDebugCapture(), MSTR(_M("two\n"))) << "a second begin starts afresh";
    // Ending with no capture running gives an empty string.
    EXPECT_EQ(HostEndDebugCapture(), MSTR()) << "nothing is being captured any more";
    DebugPrint(_M("after\n"));
}

}  // namespace
