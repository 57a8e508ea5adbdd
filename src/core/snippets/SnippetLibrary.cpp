/*
 * Edits, checks and stores snippets kept in one vector, where a lookup by id is a linear scan that
 * stops at the first match. The setters rename, setSubject and setBody all end in change, which
 * edits a copy and stamps it only if the content differs. The problem checks work from their
 * arguments and the current vector and keep no results, so they reflect the list as it stands at
 * the call. Pointers from find lead into the vector, so adding or deleting a snippet can
 * invalidate them.
 */
#include "core/snippets/SnippetLibrary.hpp"

#include "core/snippets/SnippetPicker.hpp"
#include "core/snippets/SnippetRules.hpp"
#include "core/support/LocalizedStandardOrder.hpp"
#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova {
namespace {

// Holds the same text as SnippetExpansion::cursorMarker. The two must stay equal, or the checks
// here would count a marker that expansion does not place.
constexpr std::string_view cursorMarker = "{cursor}";

// Counts matches that do not overlap, since each search resumes behind the last match:
// "{cursor}{cursor}" matches at 0 and 8 and gives 2. The part must not be empty, because the
// position would then never advance.
std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

} // namespace

const Snippet* SnippetLibrary::find(std::string_view id) const {
    const auto found = std::find_if(snippets.begin(), snippets.end(),
                                    [&](const Snippet& snippet) { return snippet.id == id; });
    return found == snippets.end() ? nullptr : &*found;
}

Snippet* SnippetLibrary::findMutable(std::string_view id) {
    const auto found = std::find_if(snippets.begin(), snippets.end(),
                                    [&](const Snippet& snippet) { return snippet.id == id; });
    return found == snippets.end() ? nullptr : &*found;
}

std::vector<Snippet> SnippetLibrary::sorted(const icu::Locale& locale) const {
    const LocalizedStandardOrder order(locale);
    std::vector<Snippet> result = snippets;
    std::stable_sort(result.begin(), result.end(), [&](const Snippet& left, const Snippet& right) {
        const int byName = order.compare(left.name, right.name);
        // Equal names fall back to the id, so their order does not depend on where they are
        // stored.
        return byName != 0 ? byName < 0 : left.id < right.id;
    });
    return result;
}

std::set<std::string> SnippetLibrary::takenNames(const std::optional<std::string>& exceptID) const {
    std::set<std::string> keys;
    for (const Snippet& snippet : snippets) {
        // An empty exceptID differs from every id, so without an exception all names count as
        // taken.
        if (snippet.id != exceptID) {
            keys.insert(SnippetRules::nameKey(snippet.name));
        }
    }
    return keys;
}

// Stores the snippet with the stamp and name it carries; neither the name check nor the content
// comparison in change applies here.
void SnippetLibrary::put(const Snippet& snippet) {
    if (Snippet* existing = findMutable(snippet.id)) {
        *existing = snippet;
    } else {
        snippets.push_back(snippet);
    }
}

std::optional<Snippet> SnippetLibrary::deleteItem(std::string_view id) {
    const auto found = std::find_if(snippets.begin(), snippets.end(),
                                    [&](const Snippet& snippet) { return snippet.id == id; });
    if (found == snippets.end()) {
        return std::nullopt;
    }
    // The snippet is moved out first, because erase destroys or overwrites the element that found
    // refers to.
    Snippet removed = std::move(*found);
    snippets.erase(found);
    return removed;
}

// The empty body is a bodyEmpty error, so canInsert refuses the new snippet until setBody gives it
// text.
Snippet SnippetLibrary::add(const std::string& id, const SyncStamp& stamp) {
    Snippet added{.id = id,
                  .name = SnippetRules::freeName(SnippetRules::newName, takenNames()),
                  .subject = "",
                  .body = "",
                  .created = stamp.at,
                  .stamp = stamp};
    snippets.push_back(added);
    return added;
}

std::optional<Snippet> SnippetLibrary::duplicate(std::string_view id, const std::string& newID,
                                                 const SyncStamp& stamp) {
    const Snippet* original = find(id);
    if (!original) {
        return std::nullopt;
    }
    // The copy is complete before push_back, which may reallocate the vector and leave original
    // dangling. The original's own name is among the taken ones, so the free name is chosen
    // against it too.
    Snippet copy{.id = newID,
                 .name = SnippetRules::freeName(original->name, takenNames()),
                 .subject = original->subject,
                 .body = original->body,
                 .created = stamp.at,
                 .stamp = stamp};
    snippets.push_back(copy);
    return copy;
}

void SnippetLibrary::change(std::string_view id, const SyncStamp& stamp,
                            const std::function<void(Snippet&)>& edit) {
    Snippet* snippet = findMutable(id);
    if (!snippet) {
        return;
    }
    // The edit runs on a copy so that the old content is still there to compare with. Writing the
    // same text again therefore returns early and leaves the stamp alone.
    Snippet edited = *snippet;
    edit(edited);
    if (edited.sameContent(*snippet)) {
        return;
    }
    edited.stamp = stamp;
    *snippet = std::move(edited);
}

std::optional<SnippetProblem> SnippetLibrary::rename(std::string_view id, std::string_view name,
                                                     const SyncStamp& stamp) {
    // Passing the id leaves the snippet's own name out of the taken ones, so it can keep its name
    // or take another spelling with the same key. An unknown id with a valid name passes this
    // check, changes nothing and still gives no problem.
    if (std::optional<SnippetProblem> problem = nameProblem(name, std::string(id))) {
        return problem;
    }
    change(id, stamp,
           [cleaned = SnippetRules::cleanName(name)](Snippet& snippet) { snippet.name = cleaned; });
    return std::nullopt;
}

std::optional<SnippetProblem> SnippetLibrary::setSubject(std::string_view id, std::string_view subject,
                                                         const SyncStamp& stamp) {
    // Stored before it is checked, because the one subject problem is a warning and does not block
    // the edit.
    change(id, stamp,
           [cleaned = SnippetRules::cleanSubject(subject)](Snippet& snippet) { snippet.subject = cleaned; });
    return subjectProblem(subject);
}

std::optional<SnippetProblem> SnippetLibrary::setBody(std::string_view id, std::string_view body,
                                                      const SyncStamp& stamp) {
    // The length is tested before change so that an oversized body never replaces the stored one.
    // The bodyProblem call at the end can then only report a blank body or several cursors.
    if (SnippetRules::isBodyTooLong(body)) {
        return SnippetProblem::bodyTooLong;
    }
    change(id, stamp, [&](Snippet& snippet) { snippet.body = std::string(body); });
    return bodyProblem(body);
}

std::optional<SnippetProblem> SnippetLibrary::nameProblem(std::string_view name,
                                                          const std::optional<std::string>& forID) const {
    // All three tests use the cleaned name, the form that rename stores, so a name that cleaning
    // empties is refused.
    const std::string cleaned = SnippetRules::cleanName(name);
    if (cleaned.empty()) {
        return SnippetProblem::nameEmpty;
    }
    if (text::characterCount(cleaned) > SnippetRules::maxNameLength) {
        return SnippetProblem::nameTooLong;
    }
    if (takenNames(forID).contains(SnippetRules::nameKey(cleaned))) {
        return SnippetProblem::nameTaken;
    }
    return std::nullopt;
}

std::optional<SnippetProblem> SnippetLibrary::bodyProblem(std::string_view body) {
    // Only the first problem is reported, so errors come before the cursor warning: a body that is
    // too long and has two markers gives bodyTooLong.
    if (text::trimmingWhiteSpace(body).empty()) {
        return SnippetProblem::bodyEmpty;
    }
    if (SnippetRules::isBodyTooLong(body)) {
        return SnippetProblem::bodyTooLong;
    }
    if (occurrences(body, cursorMarker) >= 2) {
        return SnippetProblem::severalCursors;
    }
    return std::nullopt;
}

std::optional<SnippetProblem> SnippetLibrary::subjectProblem(std::string_view subject) {
    if (subject.find(cursorMarker) != std::string_view::npos) {
        return SnippetProblem::cursorInSubject;
    }
    return std::nullopt;
}

std::vector<SnippetProblem> SnippetLibrary::problems(const Snippet& snippet) const {
    std::vector<SnippetProblem> found;
    for (const std::optional<SnippetProblem> problem :
         {nameProblem(snippet.name, snippet.id), bodyProblem(snippet.body),
          subjectProblem(snippet.subject)}) {
        if (problem) {
            found.push_back(*problem);
        }
    }
    std::stable_partition(found.begin(), found.end(),
                          [](SnippetProblem problem) { return !isWarning(problem); });
    return found;
}

// Names and subjects play no part here. A body with two cursor markers passes because
// severalCursors is a warning, while a blank one does not.
bool SnippetLibrary::canInsert(const Snippet& snippet) {
    const std::optional<SnippetProblem> problem = bodyProblem(snippet.body);
    return !problem || isWarning(*problem);
}

std::vector<Snippet> SnippetLibrary::search(std::string_view query, const icu::Locale& locale) const {
    std::vector<Snippet> found;
    // The temporary picker sorts the library and folds every name and body on each call, so a
    // caller that searches repeatedly does better to keep a SnippetPicker. The rows own their
    // snippets, which can therefore be moved out.
    for (SnippetRow& row : SnippetPicker(*this, {}, locale).matches(query)) {
        found.push_back(std::move(row.snippet));
    }
    return found;
}

PropertyList SnippetLibrary::propertyList() const {
    PropertyList::Array elements;
    for (const Snippet& snippet : snippets) {
        elements.push_back(snippet.propertyList());
    }
    return elements;
}

SnippetLibrary SnippetLibrary::fromPropertyList(const PropertyList& value) {
    SnippetLibrary library;
    const PropertyList::Array* elements = value.array();
    if (!elements) {
        return library;
    }
    for (const PropertyList& element : *elements) {
        // Accepted elements keep their stored order. Duplicate ids are not removed, and lookups
        // then see the first of them.
        if (std::optional<Snippet> snippet = Snippet::fromPropertyList(element)) {
            library.snippets.push_back(std::move(*snippet));
        }
    }
    return library;
}

} // namespace kestrova
