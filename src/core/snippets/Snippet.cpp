/*
 * Converts a snippet to and from its property list and answers two questions about its content.
 * Reading gathers the required fields first and gives up if one is unusable, then fills in the
 * optional ones, so a partly read snippet never gets out.
 */
#include "core/snippets/Snippet.hpp"

#include "core/snippets/SnippetRules.hpp"
#include "core/support/Text.hpp"

#include <utility>

namespace kestrova {
namespace {

// Null both for a missing key and for a value that is not a string, so callers need one test.
const std::string* stringField(const PropertyList& value, const std::string& key) {
    const PropertyList* field = value.find(key);
    return field ? field->string() : nullptr;
}

std::optional<double> timeField(const PropertyList& value, const std::string& key) {
    const PropertyList* field = value.find(key);
    return field ? field->finiteNumber() : std::nullopt;
}

} // namespace

PropertyList Snippet::propertyList() const {
    return PropertyList::Dictionary{
        {"id", id},           {"name", name},   {"subject", subject}, {"body", body},
        {"created", created}, {"at", stamp.at}, {"by", stamp.by},
    };
}

std::optional<Snippet> Snippet::fromPropertyList(const PropertyList& value) {
    const std::string* id = stringField(value, "id");
    const std::string* name = stringField(value, "name");
    const std::string* body = stringField(value, "body");
    // The stamp has no dictionary of its own: its "at" and "by" lie beside the snippet's other
    // keys.
    std::optional<SyncStamp> stamp = SyncStamp::fromPropertyList(value);
    if (!id || id->empty() || !name || !body || !stamp) {
        return std::nullopt;
    }
    const std::string* subject = stringField(value, "subject");
    return Snippet{
        .id = *id,
        .name = *name,
        .subject = subject ? *subject : std::string(),
        .body = *body,
        .created = timeField(value, "created").value_or(stamp->at),
        .stamp = std::move(*stamp),
    };
}

std::string Snippet::firstLine() const {
    std::u32string line;
    // The added line break ends the last line too, so it gets the same test as the others. A body
    // of "", "  " and "Hi " on three lines gives "Hi".
    for (const char32_t scalar : text::scalars(body) + U'\n') {
        if (!SnippetRules::isLineBreak(scalar)) {
            line.push_back(scalar);
            continue;
        }
        std::string trimmed = SnippetRules::trimmingHorizontalSpace(text::fromScalars(line));
        if (!trimmed.empty()) {
            return trimmed;
        }
        line.clear();
    }
    return {};
}

// The stamp is left out, so a snippet saved again without an edit still counts as the same.
bool Snippet::sameContent(const Snippet& other) const {
    return id == other.id && name == other.name && subject == other.subject && body == other.body &&
           created == other.created;
}

} // namespace kestrova
