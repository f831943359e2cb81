#pragma once
// A results file read back line by line, with the rule every results file keeps: each line is
// ended by CR LF and holds no line break of its own. One reading for the window tests and the
// fuzz targets, so neither lets a file without its last CR LF through.

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct ResultsLines {
    std::vector<std::string> lines;  // without their CR LF
    std::string fault;  // the first break of the rule, naming the line; empty when none
};

inline ResultsLines SplitResultsFile(const std::string& bytes)
{
    // The line as text, its control bytes escaped so that the message stays on one line.
    const auto show = [](const std::string& text) {
        std::string shown;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                shown += escaped;
            } else {
                shown += c;
            }
        }
        return shown;
    };
    ResultsLines split;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        const bool ended = end != std::string::npos;
        if (!ended)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        const std::string where = "line " + std::to_string(split.lines.size() + 1);
        if (split.fault.empty() && !ended)
            split.fault = where + " is not ended by CR LF: " + show(line);
        if (split.fault.empty() && line.find_first_of("\r\n") != std::string::npos)
            split.fault = where + " holds a line break: " + show(line);
        split.lines.push_back(line);
        start = end + 2;
    }
    return split;
}

}  // namespace testing_support
