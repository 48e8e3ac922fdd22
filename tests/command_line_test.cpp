/*
 * Runs parse_command_line over a table of argument lists and checks the action, and for usage
 * errors the message too. The rows fix that one help or version option may be followed by a single
 * "--", which changes nothing, and that the first argument that does not fit is the one named.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace configqx {
namespace {

TEST(CommandLine, Table) {
    using A = CommandLine::Action;
    const struct {
        std::vector<std::string> args;
        A action;
        // The quotes are part of the text searched for, so the message has to quote the argument;
        // rows without an error leave this empty and it is not read.
        const char* named;  // the argument the error names
    } cases[] = {
        {{}, A::kRun, ""},
        {{"--help"}, A::kHelp, ""},
        {{"/?"}, A::kHelp, ""},
        {{"/?", "x"}, A::kUsageError, "'x'"},
        {{"-h"}, A::kHelp, ""},
        {{"-h", "--"}, A::kHelp, ""},
        {{"-h", "-h"}, A::kUsageError, "'-h'"},
        {{"-H"}, A::kUsageError, "'-H'"},
        {{"--version"}, A::kVersion, ""},
        {{"-x"}, A::kUsageError, "'-x'"},
        {{"QXS"}, A::kUsageError, "'QXS'"},
        {{"--help", "extra"}, A::kUsageError, "'extra'"},
        {{"--version", "--help"}, A::kUsageError, "'--help'"},
        {{"--"}, A::kRun, ""},
        {{"--help", "--"}, A::kHelp, ""},
        {{"--version", "--"}, A::kVersion, ""},
        {{"--", "--help"}, A::kUsageError, "'--help'"},
        {{"--", "--"}, A::kUsageError, "'--'"},
        {{"--", "QXS"}, A::kUsageError, "'QXS'"},
        {{"QXS", "--"}, A::kUsageError, "'QXS'"},
        {{"-"}, A::kUsageError, "'-'"},
    };
    for (const auto& c : cases) {
        CommandLine cl = parse_command_line(c.args);
        EXPECT_EQ(cl.action, c.action);
        if (c.action == A::kUsageError) {
            EXPECT_NE(cl.error.find(c.named), std::string::npos) << cl.error;
            EXPECT_NE(cl.error.find("--help"), std::string::npos) << cl.error;
            // The message must stay on one line, with no line end of its own.
            EXPECT_EQ(cl.error.find('\n'), std::string::npos);
        }
    }
    EXPECT_EQ(version_text("/usr/share/doc/configqx/copyright"),
              "configqx 1.01\nCopyright (c) 2026 The configqx authors\n"
              "MIT License: see /usr/share/doc/configqx/copyright.\n"
              "This is free software: you may use, change and share it. There is NO WARRANTY.\n");
    EXPECT_NE(usage_text().find(".BAT"), std::string::npos);
}

}  // namespace
}  // namespace configqx
