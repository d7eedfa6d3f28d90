// A plain byte string with the same lines and undo steps as TextDocument, to check it against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pomira::test {

struct TextModel {
    std::string text;
    std::vector<std::string> past;   // the text before each step that can be undone
    std::vector<std::string> future; // the text after each step that can be redone
    long long typingEnd = -1;        // where typing that joins the last step would start
    bool inGroup = false;
    bool groupHasStep = false;

    void replace(size_t start, size_t len, std::string_view with, bool typing)
    {
        const bool joins = (typing && len == 0 && typingEnd == static_cast<long long>(start)) ||
                           (inGroup && groupHasStep);
        if (!joins)
            past.push_back(text);
        future.clear();
        text.replace(start, len, with);
        typingEnd = typing ? static_cast<long long>(start + with.size()) : -1;
        if (inGroup)
            groupHasStep = true;
    }
    // An undo or redo inside an open group ends that group's step; later edits make a new one.
    bool undo()
    {
        if (past.empty())
            return false;
        typingEnd = -1;
        groupHasStep = false;
        future.push_back(text);
        text = past.back();
        past.pop_back();
        return true;
    }
    bool redo()
    {
        if (future.empty())
            return false;
        typingEnd = -1;
        groupHasStep = false;
        past.push_back(text);
        text = future.back();
        future.pop_back();
        return true;
    }
    std::vector<long long> lineStarts() const
    {
        std::vector<long long> starts{0};
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\r' && text[i + 1] == '\n')
                starts.push_back(static_cast<long long>(i + 2));
        return starts;
    }
};

} // namespace pomira::test
