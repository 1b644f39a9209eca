/*
 * Gives item tests a database with the real schema and the means to move single items in and out
 * of it. Insert writes the entry and then its additional recipients, Update rewrites the entry
 * alone, Load fills an empty item from both tables, and Column shows the raw stored values.
 * Statements are local to each call, so none stays open between two calls on the shared
 * connection.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/CHistoryItem.h"
#include "history/HistorySchemaText.h"
#include "history/sqlite/SQLiteStatement.h"
#include "tests/history/HistoryDatabaseFixture.h"

namespace history_test {

// Items bound with the schema's own statements into a new database file and read back as the store reads them.
class ItemDatabaseFixture : public HistoryDatabaseFixture {
protected:
    ItemDatabaseFixture() { m_schema.CreateSchema(*m_database); }

    void Insert(const CHistoryItem& item) {
        Kompex::SQLiteStatement insert(m_database.get());
        insert.Prepare(history_schema::InsertEntrySql());
        item.BindInsert(insert);
        // Step returns whether there is a row to read, so false is the expected result of a
        // statement that only writes.
        EXPECT_FALSE(insert.Step());
        Kompex::SQLiteStatement recipients(m_database.get());
        recipients.Prepare(history_schema::InsertRecipientSql());
        // The item itself ends the loop by refusing an index beyond its last recipient; an item
        // with a single contact binds nothing.
        for (std::size_t index = 0; item.BindAdditionalRecipient(recipients, index); ++index) {
            EXPECT_FALSE(recipients.Step());
            // SQLite accepts new values only after a reset, and a reset keeps the old ones.
            // Clearing them keeps a value of one recipient from slipping into the next row.
            recipients.ResetStatement();
            recipients.ClearBoundValues();
        }
    }

    void Update(const CHistoryItem& item) {
        Kompex::SQLiteStatement update(m_database.get());
        update.Prepare(history_schema::UpdateEntrySql());
        item.BindUpdate(update);
        EXPECT_FALSE(update.Step());
    }

    // Reads the row of `historyId` and its additional recipients into `item`, an empty item of the row's kind.
    template <class Item>
    std::unique_ptr<Item> Load(std::unique_ptr<Item> item, const std::string& historyId) {
        Kompex::SQLiteStatement row(m_database.get());
        row.Prepare("SELECT * FROM Entries WHERE HistoryId=@hid");
        row.BindText(1, historyId);
        // A missing row is recorded as a failure but does not stop the call.
        EXPECT_TRUE(row.FetchRow());
        item->LoadFromRow(row);
        Kompex::SQLiteStatement recipients(m_database.get());
        recipients.Prepare("SELECT * FROM AdditionalRecipients WHERE HistoryId=@hid");
        recipients.BindText(1, historyId);
        // The statement is handed over bound but not yet stepped; the item fetches the rows
        // itself.
        item->LoadAdditionalRecipients(recipients);
        return item;
    }

    std::vector<Row> Column(const std::string& column, const std::string& historyId) {
        // `column` may be a list of columns. The id is pasted into the SQL as it is, so it must
        // not contain an apostrophe.
        return Query("SELECT " + column + " FROM Entries WHERE HistoryId='" + historyId + "'");
    }
};

}  // namespace history_test
