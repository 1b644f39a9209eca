#pragma once

#include <string>
#include <string_view>

#include "foundation/vocabulary/JsonObjectWriter.h"

// Builds the JSON text of one remote-control command, member by member in the order of the calls, with the
// program's one escaping of string values.
class CJsonCommandWriter {
public:
    // Starts a new object, dropping whatever was written before.
    void Begin();
    void AddString(std::string_view key, std::string_view value);
    void AddBool(std::string_view key, bool value);
    // Closes the object; Text holds it afterwards.
    void End();

    const std::string& Text() const { return m_text; }

private:
    foundation::JsonObjectWriter m_writer;
    std::string m_text;
};
