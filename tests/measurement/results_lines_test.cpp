// The reading of a results file that the window tests and the fuzz targets share: it must fail a
// file that breaks the line rule, or a writer's slip would pass every test that reads through it.
#include <gtest/gtest.h>

#include "support/results_lines.h"

namespace {

TEST(ResultsLinesReading, EveryLineEndedByCrLfAndNoOtherBreak)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        std::string fault;
    } cases[] = {
        {"sound", "[ProvaFari]\r\nEsito=R\r\n", {"[ProvaFari]", "Esito=R"}, ""},
        {"no CR LF after the last line",
         "[ProvaFari]\r\nEsito=R",
         {"[ProvaFari]", "Esito=R"},
         "line 2 is not ended by CR LF: Esito=R"},
        {"a lone CR inside a line",
         "[ProvaFari]\r\nMarca=Ze\rta\r\nEsito=R\r\n",
         {"[ProvaFari]", "Marca=Ze\rta", "Esito=R"},
         "line 2 holds a line break: Marca=Ze\\x0Dta"},
        {"a lone LF inside a line",
         "[ProvaFari]\nMarca=Zeta\r\nEsito=R\r\n",
         {"[ProvaFari]\nMarca=Zeta", "Esito=R"},
         "line 1 holds a line break: [ProvaFari]\\x0AMarca=Zeta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::ResultsLines split = testing_support::SplitResultsFile(c.bytes);
        EXPECT_EQ(c.lines, split.lines);
        EXPECT_EQ(c.fault, split.fault);
    }
}

}  // namespace
