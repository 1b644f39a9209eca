/*
 * Holds the table that pairs each text of the contacts window with its language key and its
 * English wording.
 */
#include "ui/contacts/frame/ContactTexts.h"

namespace contactsui {

// The row number is the ContactText value, so a new text needs its enumerator and its row at the
// same position. Too many rows do not compile, but a missing one does: it shifts the rows after it
// and leaves the last with null pointers.
const std::array<ContactTextKey, kContactTextCount> kContactTexts = {{
    {"signing_out", L"Signing out ..."},
    {"setsolo", L"Turn on solo mode"},
    {"call_alert", L"Send call alert"},
    {"removesolo", L"Turn off solo mode"},
    {"exit_em", L"Exit emergency mode"},
    {"talk_to_usr", L"Talk to %contact%"},
    {"show_history", L"Show contact history"},
    {"play_newmsg", L"Play new messages"},
    {"reset_newmsg", L"Reset missed messages"},
    {"share_image", L"Share image..."},
    {nullptr, L"Send text message..."},
    {"mute_contact", L"Mute"},
    {"unmute_contact", L"Unmute"},
    {"mute_ch_contact", L"Mute %contact% in %channel%"},
    {"unmute_ch_contact", L"Unmute %contact% in %channel%"},
    {"add_fav", L"Add to favorites"},
    {"rmv_fav", L"Remove from favorites"},
    {"adjust volume", L"Adjust volume ..."},
    {"open_map", L"Locate contact on map ..."},
    {"locate_on_map", L"Show last location (%time_diff%)"},
    {"cmd_mark_answ", L"Mark as answered"},
    {"cmd_del_rcnt", L"Remove from recents"},
}};

}  // namespace contactsui
