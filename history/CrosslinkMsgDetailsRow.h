#pragma once

#include <memory>

class CCrosslinkMsgDetails;

namespace Kompex {
class SQLiteStatement;
}

namespace history {

// The message table keeps a message's cross-network details in four text columns: the link id, the original
// sender (UTF-8), the company logo and the company name (UTF-8).

// Binds them to parameters 9 to 12 of the statement; a failure throws SQLiteException.
void BindToStatement(const CCrosslinkMsgDetails& details, Kompex::SQLiteStatement& statement);
// Reads them from result columns 8 to 11 of the current row; empty when the link id is. A failure throws
// SQLiteException.
std::shared_ptr<CCrosslinkMsgDetails> CrosslinkMsgDetailsFromRow(const Kompex::SQLiteStatement& statement);

}  // namespace history
