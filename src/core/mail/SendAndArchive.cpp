#include "core/mail/SendAndArchive.hpp"

namespace kestrova::SendAndArchive {

const std::set<std::string>& rowLabelIdentifiers() {
    static const std::set<std::string> identifiers{std::string(senderLabelIdentifier),
                                                   std::string(subjectLabelIdentifier),
                                                   std::string(dateLabelIdentifier)};
    return identifiers;
}

} // namespace kestrova::SendAndArchive
