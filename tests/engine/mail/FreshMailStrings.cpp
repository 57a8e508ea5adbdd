// Mail's strings are cached for the whole process. Every engine test starts without the strings an
// earlier test learnt, so no outcome depends on which tests ran before it in the same shard.

#include "engine/mail/MailAdapterState.hpp"

#include <gtest/gtest.h>

namespace {

class ForgetMailStrings final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& /*test*/) override {
        kestrova::MailAdapterState::shared().forget();
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ForgetMailStrings);
    return true;
}();

} // namespace
