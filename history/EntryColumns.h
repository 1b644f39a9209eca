#pragma once

namespace history {

// Positions of the `Entries` columns in a row that selects them all, in the table's order. The insert and update
// statements bind each column to the parameter one above its position.
enum EntryColumn : int {
    kColType = 0,
    kColHistoryId = 1,
    kColRead = 2,
    kColTimestamp = 3,
    kColIncoming = 4,
    kColExternalId = 5,
    kColRecentId = 6,
    kColUniqueServerId = 7,
    kColChannel = 12,
    kColContactSingle = 13,
    kColContact = 14,
    kColContactDisplayName = 15,
    kColContactId = 16,
    kColAuthorInChannel = 17,
    kColAuthorInChannelDisplayName = 18,
    kColCodec = 19,
    kColDuration = 20,
    kColMessage = 21,
    kColDeliveryStatus = 22,
    kColAlertLevel = 23,
    kColSentTimestamp = 24,
    kColImageSourceCamera = 26,
    kColImageContentType = 27,
    kColImageReviewState = 28,
    kColImageReviewer = 29,
    kColImageOriginalCommand = 30,
    kColLat = 31,
    kColLon = 32,
    kColAccuracy = 33,
    kColManagementAction = 34,
    kColOnBehalf = 35,
    kColPeriod = 36,
    kColExpire = 37,
    kColEmergencyId = 38,
};

constexpr int ParameterOf(EntryColumn column) {
    return column + 1;
}

// The update statement's `@hid2`: the `HistoryId` of the row to change.
constexpr int kUpdateHistoryIdParameter = 40;

// Parameters of the additional recipients' insert.
enum RecipientParameter : int {
    kRecipientHistoryId = 1,
    kRecipientContact = 2,
    kRecipientContactId = 3,
    kRecipientDisplayName = 4,
    kRecipientChannel = 5,
};

// Positions in a row of `AdditionalRecipients` (HistoryId, Contact, ContactId, ContactDisplayName, Channel).
enum RecipientColumn : int {
    kRecipientColContact = 1,
    kRecipientColContactId = 2,
};

}  // namespace history
