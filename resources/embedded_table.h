#pragma once
// The table that the build generates from the files in resources/ (see embed.cmake).

#include <cstddef>

namespace resources::detail {

struct EmbeddedEntry {
    const char* name;  // nullptr ends the table
    const unsigned char* data;
    std::size_t size;
};

extern const EmbeddedEntry kEmbedded[];

}  // namespace resources::detail
