// Parsing with normalisation against uriparser and Boost.URL, in turn over one list; and the cost
// of a byte in long texts of one repeated piece.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <boost/url.hpp>
#include <uriparser/Uri.h>

#include "qnuri/uri.h"

namespace {

const std::string texts[] = {
    "file:///C:/Program%20Files/Orvane%20Systems/Certificates/server.key",
    "file:///home/orva/certificates/SRV01_ORVA_Certificates.xml",
    "file://Server07/share/keys/%7Eadmin/cluster.pem",
    "file:///c:/keys/../certs/./media.crt",
    "HTTP://Example.COM:8080/a/./b/../c/%7efoo?query=value%20x&k=%41#section-2",
    "https://user:secret@www.example.org/index.html",
    "http://[2001:db8::7]/c=GB?objectClass?one",
    "http://192.0.2.16/status?verbose=1",
    "https://media.example.net/streams/4711/segment-0001.ts?token=0a1b2c3d4e5f",
    "sip:alice%2Bteam@pbx.example.com:5060;transport=tcp;lr?subject=project",
    "sips:+1-212-555-1212@gateway.example.com;user=phone",
    "sip:192.0.2.4",
    "tel:+1-201-555-0123",
    "tel:7042;phone-context=example.com",
    "mailto:operator@example.com,desk@example.com?subject=Certificate%20expires",
    "mailto:infrastructure@example.com",
    "../../certs/device.crt",
    "keys/%61lpha/beta.key#top",
    "//backup/store/a/b/c?version=3",
    "?page=2",
};

/// Parses every text and returns the size of all normal forms.
using Parse = std::size_t (*)();

std::size_t parse_here() {
    std::size_t bytes = 0;
    for (const std::string& text : texts) {
        bytes += qnuri::UriReference::parse(text).text().size();
    }
    return bytes;
}

std::size_t parse_uriparser() {
    std::size_t bytes = 0;
    for (const std::string& text : texts) {
        UriUriA uri;
        if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), nullptr) !=
                URI_SUCCESS ||
            uriNormalizeSyntaxA(&uri) != URI_SUCCESS) {
            return 0;
        }
        bytes += text.size();
        uriFreeUriMembersA(&uri);
    }
    return bytes;
}

std::size_t parse_boost() {
    std::size_t bytes = 0;
    for (const std::string& text : texts) {
        const auto view = boost::urls::parse_uri_reference(text);
        if (view.has_error()) {
            return 0;
        }
        boost::urls::url url(*view);
        bytes += url.normalize().size();
    }
    return bytes;
}

double nanoseconds_of(const std::function<std::size_t()>& work, int repetitions) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repetitions; ++i) {
        if (work() == 0) {
            std::puts("a text was refused");
            std::exit(1);
        }
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / repetitions;
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void compare_parsers() {
    constexpr struct {
        const char* name;
        Parse parse;
    } parsers[] = {
        {"this", parse_here}, {"uriparser", parse_uriparser}, {"Boost.URL", parse_boost}};
    std::vector<double> times[std::size(parsers)];
    std::vector<double> ratios[std::size(parsers)];
    for (int round = 0; round < 301; ++round) {
        for (std::size_t i = 0; i < std::size(parsers); ++i) {
            const std::size_t turn = (i + static_cast<std::size_t>(round)) % std::size(parsers);
            times[turn].push_back(nanoseconds_of(parsers[turn].parse, 50) / std::size(texts));
        }
        for (std::size_t i = 0; i < std::size(parsers); ++i) {
            ratios[i].push_back(times[i].back() / times[0].back());
        }
    }
    std::puts("parse and normalise      ns a text   by ours");
    for (std::size_t i = 0; i < std::size(parsers); ++i) {
        std::printf("%-24s %9.0f %9.2f\n", parsers[i].name, median(times[i]), median(ratios[i]));
    }
}

std::string repeated(const std::string& start, const std::string& piece, std::size_t size) {
    std::string text = start;
    while (text.size() < size) {
        text += piece;
    }
    return text;
}

std::size_t parsed_size(const std::string& text) {
    return qnuri::UriReference::parse(text).text().size();
}

/// Resolves a text against a base at least as deep as it climbs.
std::size_t resolved_size(const std::string& text) {
    const qnuri::Uri base = qnuri::Uri::parse(repeated("gen://h/", "a/", text.size()));
    return resolve_text(text.data(), text.size(), base, false).text().size();
}

void measure_long_texts() {
    constexpr struct {
        const char* start;
        const char* piece;
        std::size_t (*work)(const std::string& text);
    } cases[] = {
        {"gen:/", "%", parsed_size},       {"gen:/", "%41", parsed_size},
        {"gen:/", "%2f", parsed_size},     {"gen:/", "/..", parsed_size},
        {"gen://", "@", parsed_size},      {"file:C:/", "\\", parsed_size},
        {"sip:", "@", parsed_size},        {"sip:a@b;", ";", parsed_size},
        {"sip:a@b;", "\"\"", parsed_size}, {"tel:1;", ";", parsed_size},
        {"mailto:", ",", parsed_size},     {"", "../", resolved_size},
        {"", "a/../", resolved_size},      {"", "./", resolved_size},
    };
    std::puts("\nns a byte                    16 KB      1 MB");
    for (const auto& test : cases) {
        double cost[2];
        for (int i = 0; i < 2; ++i) {
            const std::string text = repeated(test.start, test.piece, i == 0 ? 1 << 14 : 1 << 20);
            std::vector<double> times(11);
            for (double& time : times) {
                time = nanoseconds_of([&] { return test.work(text); }, i == 0 ? 64 : 1);
            }
            cost[i] = median(times) / static_cast<double>(text.size());
        }
        const std::string name = std::string(test.work == resolved_size ? "resolve " : "parse ") +
                                 test.start + test.piece + "...";
        std::printf("%-24s %9.2f %9.2f\n", name.c_str(), cost[0], cost[1]);
    }
}

} // namespace

int main() {
    compare_parsers();
    measure_long_texts();
    return 0;
}
