#include "Platform.h"

namespace Platform {

std::vector<std::string> commandLineWords(const std::string &arguments)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < arguments.size();) {
        const char c = arguments[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            std::size_t backslashes = 0;
            while (i < arguments.size() && arguments[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < arguments.size() && arguments[i] == '"') {
                // 2n backslashes and a quote: n backslashes, the quote toggles; 2n + 1: n
                // backslashes and a literal quote.
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word += '"';
                    ++i;
                }
            } else {
                word.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < arguments.size() && arguments[i + 1] == '"') {
                word += '"'; // a doubled quote inside quotes is a literal one
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        word += c;
        ++i;
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace Platform
