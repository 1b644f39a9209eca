/*
 * Joins strings into JSON array text: a and b give ["a","b"], no texts give [].
 */
#include "session/JsonTextArray.h"

#include "foundation/vocabulary/JsonEscape.h"

namespace session {

std::string JsonTextArray(const std::vector<std::string>& texts) {
    std::string array = "[";
    for (const std::string& text : texts) {
        // More than the opening bracket means an element precedes; even an empty text has written
        // its two quotes.
        if (array.size() > 1) {
            array += ',';
        }
        std::string escaped = text;
        array += '"' + EscapeJsonString(escaped) + '"';
    }
    return array + ']';
}

}  // namespace session
