#include "console/model_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace configqx {
namespace {

using testing::keys;
using testing::ProgramRun;
using testing::TempDirectory;

// The keys of a paste of `text`, between the paste marks.
std::vector<std::string> paste(const std::string& text) {
    std::vector<std::string> out{std::string(keyboard::kPasteStart)};
    for (const std::string& k : keys(text)) out.push_back(k);
    out.emplace_back(keyboard::kPasteEnd);
    return out;
}

// A paste is never a command, on every console: at the command wait and
// on a help page it is one key that does nothing; in the name field it is
// typed.
TEST(ModelConsole, APasteIsNeverACommand) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        bool ended;
        const char* key_name;
        const char* file_store;
        const char* listing;
    } cases[] = {
        // "s" saves and "q" quits when typed; "2" changes the storage.
        {"at the command wait", paste("s2q"), false, "QXS", "", ""},
        {"then typed keys still count", paste("sq") + keys("2"), false, "QXS", "2", ""},
        // On a help page a paste is one key, which does nothing there; the
        // Esc typed after it goes back.
        {"on a help page", keys("H") + paste("\x1bsq") + keys("\x1b"), false, "QXS", "", ""},
        {"in the name field", keys("1") + paste("ab-9") + keys("\r"), false, "AB-9", "", ""},
        // A pasted Enter, Esc or Backspace is a key without a character
        // there: refused, so what follows it is no command either.
        {"a pasted Enter in the name field", keys("1") + paste("ab\rs\x1bq\b2") + keys("\r"), false,
         "ABSQ2", "", ""},
        {"a save after a paste", paste("q") + keys("2s"), true, "QXS", "2", "QXS.BAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        testing::SystemSysCalls sys;
        ProgramRun run(c.keys, sys);
        EXPECT_EQ(run.ended, c.ended);
        EXPECT_EQ(run.console.keys_read(), c.keys.size());
        if (!c.ended) {
            EXPECT_EQ(run.config.key_name, c.key_name);
            EXPECT_EQ(run.config.file_store, c.file_store);
        }
        EXPECT_EQ(dir.listing(), c.listing);
    }
}

}  // namespace
}  // namespace configqx
