/*
 * Reads the benchmark text file and serves it in two forms: every line with its tabs turned into
 * blanks, and the first 2000 lines split at the tabs into mailbox entries. Each list is built from
 * its own read of the file on first use and kept in a function-local static, so later calls return
 * the same object without touching the disk.
 */
#include "MailboxPathsFixture.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace kestrova::bench {

namespace {

constexpr std::size_t mailboxLineCount = 2000;

std::vector<std::string> fixtureLines() {
    std::ifstream file(KESTROVA_BENCH_DATA "/mailbox-paths.txt");
    if (!file) {
        std::cerr << "cannot read " << KESTROVA_BENCH_DATA "/mailbox-paths.txt\n";
        // Stops the whole run, since the benchmarks would otherwise time empty lists.
        std::exit(1);
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> titles(const std::string& line) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // "A\tB" gives "A" and "B". A line without a tab gives one title, and a trailing tab adds an
    // empty one.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        result.push_back(line.substr(start, tab - start));
    }
    result.push_back(line.substr(start));
    return result;
}

} // namespace

const std::vector<std::string>& fixtureTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result = fixtureLines();
        for (std::string& line : result) {
            std::replace(line.begin(), line.end(), '\t', ' ');
        }
        return result;
    }();
    return texts;
}

const std::vector<MailboxEntry>& fixtureMailboxes() {
    static const std::vector<MailboxEntry> mailboxes = [] {
        std::vector<MailboxEntry> result;
        const std::vector<std::string> lines = fixtureLines();
        for (std::size_t index = 0; index < std::min(lines.size(), mailboxLineCount); ++index) {
            std::vector<std::string> path = titles(lines[index]);
            // The middle list needs one number per title, so its length follows the path.
            result.emplace_back(path, std::vector<int>(path.size(), 0), path);
        }
        return result;
    }();
    return mailboxes;
}

} // namespace kestrova::bench
