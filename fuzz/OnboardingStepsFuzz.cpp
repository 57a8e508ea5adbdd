// The stored onboarding steps, read from every entry of a defaults file: what reads writes a
// stored form that reads back the same.

#include "FuzzCheck.hpp"
#include "PropertyListInput.hpp"
#include "core/onboarding/OnboardingStep.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    for (const auto& [key, value] : fuzz::storedEntries(bytes, size)) {
        const std::set<OnboardingStep> completed = OnboardingSteps::fromStored(value);
        fuzz::require(OnboardingSteps::fromStored(OnboardingSteps::stored(completed)) == completed,
                      "onboarding steps read back otherwise");
    }
    return 0;
}
