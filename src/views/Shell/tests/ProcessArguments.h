#pragma once

// Process arguments for a start-up run inside a test: argc and argv as main
// gets them; they must live as long as the application object.
#include <string>
#include <vector>

namespace quanvel::test {

struct ProcessArguments
{
    explicit ProcessArguments(std::vector<std::string> list) : strings(std::move(list))
    {
        for (std::string& s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
        argc = static_cast<int>(strings.size());
    }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    int argc = 0;
};

} // namespace quanvel::test
