/*
 * Defines the tables that pair numeric ids with text keys for dialogs, option pages and menus.
 * Plain tables hold the pairs directly, while the menu tables at the end combine whole item arrays
 * with a number and further texts. The tables are modifiable, and some start as copies of others
 * or come from a helper function, so their order in the file matters.
 */
#include "foundation/TextTables.h"

namespace LNG::tables {

std::array<TextEntry, 1> aboutDialog{{{1083, "credits"}}};

// The row count in the array type is written by hand and has to change along with the rows; one
// row too many does not compile.
std::array<TextEntry, 3> optionsButtons{{{1031, "ok"}, {1032, "cancel"}, {1033, "apply"}}};

// Ids 1103 and 1130 share the key "microphone_boost", so a key does not always single out one row.
std::array<TextEntry, 9> audioPage{{{1099, "playback_device"},
                                    {1100, "recording_device"},
                                    {1103, "microphone_boost"},
                                    {1130, "microphone_boost"},
                                    {396, "force_cd_fmt"},
                                    {1080, "noise_suppression"},
                                    {1354, "force_high_quality"},
                                    {1222, "record_amplifier"},
                                    {1146, "playback_amplifier"}}};

// Rows are not sorted by id (1071, 395, 1081), so a lookup by id cannot count on their order.
std::array<TextEntry, 11> connectionPage{{{1071, "use_proxy"},
                                          {395, "tls"},
                                          {1081, "use_only_tcp"},
                                          {1466, "dis_upnp"},
                                          {1117, "proxy_type"},
                                          {1119, "proxy_host"},
                                          {1120, "proxy_port"},
                                          {1116, "proxy_auth"},
                                          {1121, "proxy_username"},
                                          {1122, "proxy_password"},
                                          {1136, "client_port"}}};

std::array<TextEntry, 1> historyOptionsPage{{{1383, "keep_hrs"}}};

std::array<TextEntry, 6> hotkeysPage{{{1051, "speak"},
                                      {1039, "speak_lock"},
                                      {1070, "repeat_last"},
                                      {1450, "speak_conv"},
                                      {1251, "switch_chorus"},
                                      {1363, "use_fav"}}};

// The last row, 1003 with "auto_login", also stands in loginDialog. They are separate entries, and
// a change to one does not reach the other.
std::array<TextEntry, 10> interfacePage{{{1036, "outgoing"},
                                         {1037, "incoming"},
                                         {1093, "language"},
                                         {1073, "autoaway"},
                                         {1138, "autoaway_time"},
                                         {1372, "unansw_mod"},
                                         {1368, "unansw_rep_to"},
                                         {1095, "updates"},
                                         {1043, "mult_inst"},
                                         {1003, "auto_login"}}};

std::array<TextEntry, 6> loginDialog{{{1096, "username"},
                                      {1098, "password"},
                                      {1329, "network"},
                                      {1011, "forgot_password"},
                                      {1003, "auto_login"},
                                      {1006, "auto_start"}}};

namespace {

// Both sides of the radio page name their controls alike but for the second row.
std::array<TextEntry, 10> RadioPage(const TextEntry& second) {
    // The parameter goes into the second row, so both pages keep the same row order. "device",
    // "signal" and "level" each occur twice under different ids: 1171, 1161 and 1163 before
    // "cm108", then 1173, 1166 and 1168 after it.
    return {{{1159, "vox"},
             second,
             {1160, "com"},
             {1171, "device"},
             {1161, "signal"},
             {1163, "level"},
             {1165, "cm108"},
             {1173, "device"},
             {1166, "signal"},
             {1168, "level"}}};
}

}  // namespace

// RadioPage is not constexpr, so this table and the next may be filled only during dynamic
// initialisation. Static initialisers in other source files cannot count on finding the rows in
// place.
std::array<TextEntry, 10> radioTransmitPage = RadioPage({1142, "vox_seq_length"});

std::array<TextEntry, 10> radioReceivePage = RadioPage({1170, "vox_settings"});

std::array<TextEntry, 2> reportDialog{{{1111, "caption"}, {1, "submit"}}};

// Eight alerts take three rows each, 8 * 3 = 24: the alert's own key, then "test" and "change".
// The ids follow no fixed step, and in the last group "change" (1346) is even below "test" (1347),
// so they cannot be worked out from the first id of a group.
std::array<TextEntry, 24> soundAlertsPage{
    {{1085, "wake"},      {1108, "test"}, {1104, "change"}, {1131, "incoming"},   {1139, "test"}, {1140, "change"},
     {1133, "cts"},       {1143, "test"}, {1144, "change"}, {1013, "error"},      {1149, "test"}, {1151, "change"},
     {1020, "over"},      {1153, "test"}, {1155, "change"}, {1024, "pttup"},      {1157, "test"}, {1158, "change"},
     {1236, "callalert"}, {1237, "test"}, {1238, "change"}, {1345, "imagealert"}, {1347, "test"}, {1346, "change"}}};

std::array<TextEntry, 5> voxPage{{{1217, "activation_threshold"},
                                  {1219, "deactivation_threshold"},
                                  {1205, "trigger_time"},
                                  {1211, "relaxation_time"},
                                  {1353, "restore"}}};

// "cancel" has id 2 here but 1032 in optionsButtons, so an id found for a key in one table does
// not hold for another.
std::array<TextEntry, 4> wizardFrame{{{12323, "back"}, {12324, "next"}, {12325, "finish"}, {2, "cancel"}}};

// The same rows in a table of its own, which keeps its own default texts.
std::array<TextEntry, 4> messageBoxWizardFrame = wizardFrame;

std::array<TextEntry, 4> passwordPage{{{1060, "old"}, {1066, "new"}, {65535, "password_hint"}, {1058, "confirm"}}};

std::array<TextEntry, 1> passwordInfoPage1{{{1028, "info"}}};

// This is a copy, so later changes to one page's table leave the other alone. It must stay below
// passwordInfoPage1, because variables in one source file are initialised in the order of their
// definitions.
std::array<TextEntry, 1> passwordInfoPage2 = passwordInfoPage1;

namespace {

// The item arrays are visible in this file alone and are used by the menu tables below, so they
// have to be defined first. Id 57665 with "exit" appears both here and in trayItems.
std::array<TextEntry, 3> statusItems{{{32772, "sign_in"}, {32773, "sign_out"}, {57665, "exit"}}};
std::array<TextEntry, 4> viewItems{{{32804, "callhistory"}, {32796, "normal"}, {32797, "compact"}, {32825, "search"}}};
std::array<TextEntry, 3> toolsItems{{{32807, "change_status_message"}, {32790, "change_password"}, {32778, "options"}}};
std::array<TextEntry, 3> helpItems{{{32774, "help"}, {32795, "report_problem"}, {57664, "about"}}};
std::array<TextEntry, 4> trayItems{{{0, "status"}, {32782, "show"}, {32783, "hide"}, {57665, "exit"}}};
std::array<TextEntry, 5> statusChoiceItems{
    {{32780, "online"}, {32784, "busy"}, {32786, "away"}, {32785, "headphones"}, {32771, "offline"}}};

}  // namespace

// The numbers 0 to 3 follow the order of the rows; a menu inserted in between needs the later
// numbers raised to keep that so. Each row gives its key twice, and "root" is the same in all
// four.
std::array<MenuTextEntry, 4> mainMenu{{{statusItems, 0, "status", "status", "root"},
                                       {viewItems, 1, "view", "view", "root"},
                                       {toolsItems, 2, "tools", "tools", "root"},
                                       {helpItems, 3, "help", "help", "root"}}};

// The last two texts are null here and in statusChoiceMenu, where mainMenu has a repeated key and
// "root". Code that walks these tables has to allow for null in both fields.
std::array<MenuTextEntry, 1> trayMenu{{{trayItems, 0, "tray", nullptr, nullptr}}};

std::array<MenuTextEntry, 1> statusChoiceMenu{{{statusChoiceItems, 0, "select_status", nullptr, nullptr}}};

}  // namespace LNG::tables
