#include "platform/rtl/UControlChars.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorlix;

// What a log line or the terminal gets of outside text: line breaks, terminal escapes and the
// other control characters written out, so one record stays one line; everything else (tabs,
// backslashes, UTF-8 letters) as it is.
TEST(ControlChars, AreWrittenOutAndNothingElseChanges) {
    const struct {
        std::string Given;
        std::string Shown;
    } cases[] = {
        {"plain name", "plain name"},
        {"", ""},
        {"tab\tstays", "tab\tstays"},
        {"back\\slash", "back\\slash"},
        {"K\xC3\xB6ln \xE2\x82\xAC", "K\xC3\xB6ln \xE2\x82\xAC"},  // UTF-8 letters and the euro sign
        {"nl\n[2026-12-17 04.00.00.000] Total", "nl\\n[2026-12-17 04.00.00.000] Total"},
        {"cr\rlf\r\n", "cr\\rlf\\r\\n"},
        {"\x1b[2J\x07", "\\e[2J\\a"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"csi \xC2\x9B"
         "2J",
         "csi \\xc2\\x9b2J"},                // the C1 CSI, one character in UTF-8
        {"nbsp \xC2\xA0", "nbsp \xC2\xA0"},  // U+00A0 is no control
        {"cut \xC2", "cut \xC2"},            // a lone lead byte is left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        EXPECT_EQ(EscapeControlChars(c.Given), c.Shown);
        // Escaping what was escaped changes nothing: a message that passes twice stays as it is.
        EXPECT_EQ(EscapeControlChars(c.Shown), c.Shown);
    }
}
