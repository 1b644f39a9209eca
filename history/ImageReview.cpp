/*
 * Keeps the state of a picture's review and moves it to and from an item's JSON and its database
 * row. Both writers save only the text that belongs to the state: the command while waiting, the
 * reviewer once reviewed. Both readers set the state first, since it decides which text is read,
 * and finish with the one-hour rule, so a review stored as waiting can come back as timed out.
 */
#include "history/ImageReview.h"

#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/EntryColumns.h"
#include "history/sqlite/SQLiteStatement.h"

namespace history {
namespace {

constexpr int kNone = 0;
constexpr int kWaiting = 1;
constexpr int kWaitingAgain = 2;
constexpr int kApproved = 3;
constexpr int kRejected = 4;
constexpr int kTimedOut = 5;
// FILETIME counts units of 100 nanoseconds, so an hour is 3600 x 10,000,000.
constexpr std::uint64_t kOneHour = 36000000000ULL;

std::string Escaped(std::string text) {
    return EscapeJsonString(text);
}

std::string Unescaped(std::string text) {
    return UnescapeJsonString(text);
}

// States the review knows; any other is none.
int KnownState(std::int64_t state) {
    // The range is tested on the 64-bit value before it is narrowed, so 4294967299 gives none and
    // not 3.
    return state >= kNone && state <= kTimedOut ? static_cast<int>(state) : kNone;
}

}  // namespace

void ImageReview::Set(int state, std::wstring reviewer) {
    m_state = KnownState(state);
    m_reviewer = std::move(reviewer);
}

bool ImageReview::IsWaiting() const {
    return m_state == kWaiting || m_state == kWaitingAgain;
}

bool ImageReview::IsReviewed() const {
    return m_state == kApproved || m_state == kRejected;
}

void ImageReview::ApplyTimeout(plat::FILETIME itemTime) {
    plat::FILETIME now;
    GetSystemFileTime(&now);
    // The first comparison keeps the sum from wrapping for times near the 64-bit end; such an item
    // stays waiting. So does one exactly an hour old or dated in the future.
    if (IsWaiting() && itemTime.value <= UINT64_MAX - kOneHour && now.value > itemTime.value + kOneHour) {
        m_state = kTimedOut;
    }
}

void ImageReview::WriteJson(foundation::JsonObjectWriter& object) const {
    if (IsWaiting()) {
        object.AddInteger("rev", kWaiting).AddText("revCmd", Escaped(m_originalCommand));
    } else if (IsReviewed()) {
        object.AddInteger("rev", m_state).AddText("rev_by", Escaped(WideToUtf8(m_reviewer)));
    } else if (m_state == kTimedOut) {
        object.AddInteger("rev", kTimedOut);
    }
}

void ImageReview::ReadJson(const Json::Value& object, plat::FILETIME itemTime) {
    const Json::Value& state = object["rev"];
    // The isInt test keeps asInt from throwing on an integer that is too large for an int.
    m_state = foundation::IsJsonInteger(state) && state.isInt() ? KnownState(state.asInt()) : kNone;
    const Json::Value& command = object["revCmd"];
    const Json::Value& reviewer = object["rev_by"];
    if (IsWaiting() && command.isString()) {
        m_originalCommand = Unescaped(command.asString());
    } else if (IsReviewed() && reviewer.isString()) {
        m_reviewer = Utf8ToWide(Unescaped(reviewer.asString()));
    }
    ApplyTimeout(itemTime);
}

// Parameters that don't fit the state are left alone, and state none binds nothing. SQLite keeps
// bindings across a reset, so the statement has to arrive cleared, or an earlier item's values
// would be written.
void ImageReview::Bind(Kompex::SQLiteStatement& statement) const {
    if (IsWaiting()) {
        statement.BindInteger(ParameterOf(kColImageReviewState), kWaiting);
        statement.BindText(ParameterOf(kColImageOriginalCommand), Escaped(m_originalCommand));
    } else if (IsReviewed()) {
        statement.BindInteger(ParameterOf(kColImageReviewState), m_state);
        statement.BindText(ParameterOf(kColImageReviewer), Escaped(WideToUtf8(m_reviewer)));
    } else if (m_state == kTimedOut) {
        statement.BindInteger(ParameterOf(kColImageReviewState), kTimedOut);
    }
}

void ImageReview::LoadFromRow(const Kompex::SQLiteStatement& row, plat::FILETIME itemTime) {
    m_state = KnownState(row.GetColumnInt64(kColImageReviewState));
    if (IsWaiting()) {
        m_originalCommand = Unescaped(row.GetColumnString(kColImageOriginalCommand));
    } else if (IsReviewed()) {
        m_reviewer = Utf8ToWide(Unescaped(row.GetColumnString(kColImageReviewer)));
    }
    ApplyTimeout(itemTime);
}

}  // namespace history
