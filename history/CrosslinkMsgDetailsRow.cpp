/*
 * Maps the cross-network details of a message to four neighbouring columns and back. Writing and
 * reading must keep the same order, though the numbers differ by one, as SQLite counts parameters
 * from 1 and columns from 0.
 */
#include "history/CrosslinkMsgDetailsRow.h"

#include "contacts/CCrosslinkMsgDetails.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/sqlite/SQLiteStatement.h"

namespace history {
namespace {

constexpr int kFirstParameter = 9;
constexpr int kFirstColumn = 8;

}  // namespace

void BindToStatement(const CCrosslinkMsgDetails& details, Kompex::SQLiteStatement& statement) {
    statement.BindText(kFirstParameter, details.GetLinkId());
    statement.BindText(kFirstParameter + 1, WideToUtf8(details.GetOriginalSender()));
    statement.BindText(kFirstParameter + 2, details.GetCompanyLogo());
    statement.BindText(kFirstParameter + 3, WideToUtf8(details.GetCompanyName()));
}

std::shared_ptr<CCrosslinkMsgDetails> CrosslinkMsgDetailsFromRow(const Kompex::SQLiteStatement& statement) {
    std::string linkId = statement.GetColumnString(kFirstColumn);
    if (linkId.empty()) {
        return nullptr;
    }
    // The constructor takes sender, link id, company name and logo, which is not the column order:
    // the name comes from column 11 and the logo from column 10.
    return std::make_shared<CCrosslinkMsgDetails>(
        Utf8ToWide(statement.GetColumnString(kFirstColumn + 1)), std::move(linkId),
        Utf8ToWide(statement.GetColumnString(kFirstColumn + 3)), statement.GetColumnString(kFirstColumn + 2));
}

}  // namespace history
