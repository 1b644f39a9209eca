/*
 * Passes the members on to the JSON writer and copies its text out in End, so Text is empty
 * between Begin and End.
 */
#include "app/remote/CJsonCommandWriter.h"

void CJsonCommandWriter::Begin() {
    m_writer = foundation::JsonObjectWriter();
    m_text.clear();
}

void CJsonCommandWriter::AddString(std::string_view key, std::string_view value) {
    m_writer.AddText(key, value);
}

void CJsonCommandWriter::AddBool(std::string_view key, bool value) {
    m_writer.AddBool(key, value);
}

void CJsonCommandWriter::End() {
    m_text = m_writer.Text();
}
