/*
 * Compares subjects, senders, dates and window titles to tie a reply to the message-list row it
 * answers and to recognise that row again before archiving. `original` yields the row's facts,
 * which `windowAnswers`, `isOriginal` and `plan` take as their reference. Texts pass through
 * SubjectPrefixes first, and a missing or empty subject matches nothing. `watchClose` stands apart
 * as a polling loop that reaches time and the window only through the functions it is given.
 */
#include "core/mail/SendAndArchive.hpp"

#include "core/mail/Recipients.hpp"
#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova::SendAndArchive {

namespace {

/// Equal up to canonical equivalence, case kept.
bool sameText(std::string_view first, std::string_view second) {
    return text::canonicallyComposed(first) == text::canonicallyComposed(second);
}

/// Folded subjects, compared exactly: what is left to compare without Mail's prefixes.
bool sameFoldedSubject(std::string_view first, std::string_view second) {
    const std::string folded = SubjectPrefixes::fold(first);
    // Without the emptiness test, two blank subjects would count as the same message.
    return !folded.empty() && sameText(folded, SubjectPrefixes::fold(second));
}

bool sameSenderAndDate(const MessageRowFacts& row, const MessageRowFacts& original) {
    // Only the row's texts are tested for being blank, since the original's have just compared
    // equal to them.
    return row.sender && row.date && original.sender && original.date &&
           sameText(*row.sender, *original.sender) && sameText(*row.date, *original.date) &&
           !SubjectPrefixes::fold(*row.sender).empty() && !SubjectPrefixes::fold(*row.date).empty();
}

/// What may follow a subject in a message window's title: a space, then a character that is
/// neither a letter nor a number.
bool isTitleSuffix(const std::vector<std::string>& title, std::size_t from) {
    // After "Lunch", the title "Lunch — Inbox" passes on the dash, while "Lunch Break" fails on
    // the B. The size test comes first because two characters are read.
    return title.size() > from + 1 && title[from] == " " && !text::isLetterCharacter(title[from + 1]) &&
           !text::isNumberCharacter(title[from + 1]);
}

} // namespace

const std::set<std::string>& rowLabelIdentifiers() {
    static const std::set<std::string> identifiers{std::string(senderLabelIdentifier),
                                                   std::string(subjectLabelIdentifier),
                                                   std::string(dateLabelIdentifier)};
    return identifiers;
}

bool sameSubject(std::string_view first, std::string_view second, const SubjectPrefixes& prefixes) {
    const std::string stripped = prefixes.strip(first);
    // A bare "Re:" strips to nothing and would otherwise agree with every other bare prefix.
    return !stripped.empty() && text::equalsIgnoringCase(stripped, prefixes.strip(second));
}

std::optional<MessageRowFacts> original(const std::optional<MessageRowFacts>& tie,
                                        const std::optional<std::vector<MessageRowFacts>>& selection,
                                        const ComposeHeaders& reply,
                                        const std::optional<SubjectPrefixes>& prefixes) {
    if (tie) {
        return tie;
    }
    if (!prefixes || !selection || selection->size() != 1 || !prefixes->hasPrefix(reply.subject)) {
        return std::nullopt;
    }
    const MessageRowFacts& row = selection->front();
    // Reading `*reply.subject` relies on the `hasPrefix` test above, which is false for a missing
    // subject.
    if (!row.subject || !sameSubject(*row.subject, *reply.subject, *prefixes) || !row.sender ||
        !reply.recipients) {
        return std::nullopt;
    }
    // A forward to someone else has an original only through its tie.
    if (!Recipients(*reply.recipients, reply.recipientTokens).contains(*row.sender)) {
        return std::nullopt;
    }
    return row;
}

bool windowAnswers(const std::optional<std::string>& title, const MessageRowFacts& original,
                   const SubjectPrefixes& prefixes) {
    return title && original.subject && prefixes.hasPrefix(title) &&
           sameSubject(*original.subject, *title, prefixes);
}

bool messageWindowShows(const std::optional<std::string>& title, const MessageRowFacts& row) {
    if (!title || !row.subject) {
        return false;
    }
    // Markers and case still count here, so "Re: Lunch" does not show the row "Lunch". Comparing
    // whole characters keeps a subject from matching up to the middle of an accented one.
    const std::vector<std::string> shown =
        text::characters(text::canonicallyComposed(SubjectPrefixes::fold(*title)));
    const std::vector<std::string> subject =
        text::characters(text::canonicallyComposed(SubjectPrefixes::fold(*row.subject)));
    if (subject.empty() || shown.size() < subject.size() ||
        !std::equal(subject.begin(), subject.end(), shown.begin())) {
        return false;
    }
    return shown.size() == subject.size() || isTitleSuffix(shown, subject.size());
}

bool isOriginal(const MessageRowFacts& row, const MessageRowFacts& original, bool sameElement,
                const std::optional<SubjectPrefixes>& prefixes) {
    if (!row.subject || !original.subject) {
        return false;
    }
    const bool subjectsAgree = prefixes ? sameSubject(*row.subject, *original.subject, *prefixes)
                                        : sameFoldedSubject(*row.subject, *original.subject);
    // The subject must agree even for the recorded element, so an element that now shows another
    // subject is refused.
    return subjectsAgree && (sameElement || sameSenderAndDate(row, original));
}

ArchivePlan plan(const MessageRowFacts& original, const std::optional<std::vector<MessageRowFacts>>& selected,
                 bool selectedIsRecordedRow, const std::optional<SubjectPrefixes>& prefixes) {
    // The size test guards `front()`; no selection, an empty one or several rows all give
    // `notFound`.
    const bool isTheOriginal = selected && selected->size() == 1 &&
                               isOriginal(selected->front(), original, selectedIsRecordedRow, prefixes);
    return isTheOriginal ? ArchivePlan::archiveSelection : ArchivePlan::notFound;
}

CloseOutcome watchClose(const std::function<double()>& now, const std::function<void(double seconds)>& sleep,
                        const std::function<bool()>& isCancelled, const std::function<CloseLook()>& look) {
    const double start = now();
    while (!isCancelled()) {
        switch (look()) {
        case CloseLook::gone:
            return CloseOutcome::closed;
        case CloseLook::sheet:
            return CloseOutcome::stayedOpen;
        case CloseLook::open:
            break;
        }
        // Time is tested after the look, so an uncancelled watch looks at least once. With 0.02
        // seconds left the sleep is cut from 0.05 to 0.02, which leaves one last look at about the
        // deadline.
        const double left = start + closeTimeout - now();
        if (left <= 0) {
            return CloseOutcome::stayedOpen;
        }
        sleep(std::min(left, closePollInterval));
    }
    return CloseOutcome::cancelled;
}

} // namespace kestrova::SendAndArchive
