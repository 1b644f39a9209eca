/*
 * Maps command names to handlers, with one full table for each of two kinds of sender.
 * DispatchAccountTable and SignedSenderTable each start from their own entries and then copy in
 * SharedTable, so a handler added there reaches both. Each table is built on first use, stays
 * constant and is returned by reference, so a caller can hold on to it without copying.
 */
#include "foundation/vocabulary/CaseFold.h"
#include "session/CClientNode.h"

// Which commands each kind of sender may push, and their handlers. Command names are compared without regard to
// case; a name a table does not list is ignored.

namespace {

using Incoming = CClientNode::Incoming;

}  // namespace

// Where one handler serves two commands, a flag tells them apart: "alert" and "channel_alert" both
// call OnAlert, with false and true.
const CClientNode::Table& CClientNode::SharedTable() {
    static const Table table = {
        {"end_message", [](CClientNode& n, const Incoming& in) { n.OnEndMessage(in); }},
        {"text_message", [](CClientNode& n, const Incoming& in) { n.OnTextMessage(in, false); }},
        {"channel_text_message", [](CClientNode& n, const Incoming& in) { n.OnTextMessage(in, true); }},
        {"alert", [](CClientNode& n, const Incoming& in) { n.OnAlert(in, false); }},
        {"channel_alert", [](CClientNode& n, const Incoming& in) { n.OnAlert(in, true); }},
        {"image", [](CClientNode& n, const Incoming& in) { n.OnImage(in); }},
        {"send_location", [](CClientNode& n, const Incoming& in) { n.OnLocation(in); }},
        {"receipt", [](CClientNode& n, const Incoming& in) { n.OnReceipt(in); }},
        {"emergency_start", [](CClientNode& n, const Incoming& in) { n.OnEmergency(in, true); }},
        {"emergency_end", [](CClientNode& n, const Incoming& in) { n.OnEmergency(in, false); }},
        {"conversation_invite", [](CClientNode& n, const Incoming& in) { n.OnConversationInvite(in); }},
        {"conversation_update", [](CClientNode& n, const Incoming& in) { n.OnConversationUpdate(in); }},
    };
    return table;
}

// Two names that differ only in case are neither less than the other, so they count as the same
// key: "Message" finds the entry "message".
bool CClientNode::NameLess::operator()(const std::string& a, const std::string& b) const {
    return CompareNoCaseA(a, b) < 0;
}

const CClientNode::Table& CClientNode::DispatchAccountTable() {
    // The lambda runs once, at the first call; C++ makes other threads wait until a local static
    // is complete.
    static const Table table = [] {
        Table own = {
            {"bulk_command", [](CClientNode& n, const Incoming& in) { n.OnBulkCommand(in); }},
            {"connection_unreliable", [](CClientNode& n, const Incoming& in) { n.OnConnectionUnreliable(in); }},
            {"push", [](CClientNode& n, const Incoming& in) { n.OnPush(in); }},
            {"location_update", [](CClientNode& n, const Incoming& in) { n.OnLocationUpdate(in); }},
            {"remove_contact_auth", [](CClientNode& n, const Incoming& in) { n.OnRemoveContactAuth(in); }},
            {"rollback", [](CClientNode& n, const Incoming& in) { n.OnRollback(in); }},
            {"edit_buddy_list", [](CClientNode& n, const Incoming& in) { n.OnEditBuddyList(in); }},
            {"edit_list", [](CClientNode& n, const Incoming& in) { n.OnEditList(in); }},
            {"edit_muted_list", [](CClientNode& n, const Incoming& in) { n.OnEditMutedList(in); }},
            {"add_contact", [](CClientNode& n, const Incoming& in) { n.OnAddContact(in); }},
            {"remove_contact", [](CClientNode& n, const Incoming& in) { n.OnRemoveContact(in); }},
            {"block_contact", [](CClientNode& n, const Incoming& in) { n.OnBlockContact(in); }},
            {"unblock_contact", [](CClientNode& n, const Incoming& in) { n.OnUnblockContact(in); }},
            {"message", [](CClientNode& n, const Incoming& in) { n.OnDispatchAccountMessage(in); }},
        };
        // No name is in both lists at present, so the merge loses nothing. Keep it so when adding
        // a command, or one of the two handlers may never be reached.
        own.insert(SharedTable().begin(), SharedTable().end());
        return own;
    }();
    return table;
}

const CClientNode::Table& CClientNode::SignedSenderTable() {
    static const Table table = [] {
        // "message" is in the dispatch account's table too, but leads to OnDispatchAccountMessage
        // there and to OnMessage here.
        Table own = {
            {"message", [](CClientNode& n, const Incoming& in) { n.OnMessage(in); }},
            {"message_setup", [](CClientNode& n, const Incoming& in) { n.OnMessageSetup(in); }},
            {"message_cancel", [](CClientNode& n, const Incoming& in) { n.OnMessageCancel(in); }},
            {"message_ka", [](CClientNode& n, const Incoming& in) { n.OnMessageKeepAlive(in); }},
            {"message_pause", [](CClientNode& n, const Incoming& in) { n.OnMessagePause(in); }},
            {"block_update", [](CClientNode& n, const Incoming& in) { n.OnBlockUpdate(in); }},
            {"channel_invite", [](CClientNode& n, const Incoming& in) { n.OnChannelInvite(in); }},
        };
        // Copies the finished shared table; calling SharedTable builds it first if need be, so the
        // order in which the tables are first asked for does not matter.
        own.insert(SharedTable().begin(), SharedTable().end());
        return own;
    }();
    return table;
}
