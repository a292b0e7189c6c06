// Parsing of texts and file names.
#include <gtest/gtest.h>

#include "qnuri/parse.h"
#include "qnuri/percent_encoding.h"
#include "tests/support/allocations.h"

namespace {

using qnuri::impl::UriParseData;
using Record = qncore::RefCountPtr<const UriParseData>;

constexpr std::uint32_t scheme = qnuri::invalid_scheme;
constexpr std::uint32_t fragment = qnuri::invalid_fragment;
constexpr std::uint32_t authority = qnuri::invalid_authority | qnuri::invalid_scheme_specific_part;
constexpr std::uint32_t path = qnuri::invalid_path | qnuri::invalid_scheme_specific_part;
constexpr std::uint32_t query = qnuri::invalid_query | qnuri::invalid_scheme_specific_part;

Record parse(std::string_view text, bool plain_file = false) {
    const std::vector<char> buffer(text.begin(), text.end()); // exactly: for the sanitizers
    return qnuri::parse_uri_reference(buffer.data(), buffer.size(), plain_file);
}

/// Scheme, authority, path, query and fragment of the record, separated by ^.
std::string parts(const UriParseData& record) {
    std::string all;
    for (const auto& range :
         {record.scheme, record.authority, record.path, record.query, record.fragment}) {
        all.append(record.view(range)).append("^");
    }
    all.pop_back();
    return all;
}

struct ParseCase {
    std::string_view text;
    std::string parts;
    std::uint32_t flags = 0;
    bool plain_file = false;
    char separator = 0; ///< between authority and path, part of neither
};

const ParseCase parse_cases[] = {
    // The generic rule.
    {"GEN://Host/%41%2f", "gen:^//Host^/A%2f^^"},
    {"a/b:c", "^^a/b:c^^"},
    {"a?b:c", "^^a^?b:c^"},
    {"1a:b", "1a:^^b^^", scheme},
    {"a+-.9:b", "a+-.9:^^b^^"},
    {"a\xC3\x84:b", "a\xC3\x84:^^b^^", scheme},
    {"%41b:c", "%41b:^^c^^", scheme},
    {"#f:g", "^^^^#f:g"},
    {"gen:a?b?c#d#e", "gen:^^a^?b?c^#d#e", fragment},
    {"gen:a#;/?:@&=+$,-_", "gen:^^a^^#;/?:@&=+$,-_"},
    {"gen:/%", "gen:^^/%^^", path},
    {"gen:/%7E%5b%2e%c3%A4", "gen:^^/~%5b.%c3%A4^^"},
    {std::string_view("gen:/\0x", 7), std::string("gen:^^/\0x^^", 11), path},
    {"gen:/a;/:@&=+$,'()*-_", "gen:^^/a;/:@&=+$,'()*-_^^"},
    // Authorities.
    {"gen://u:%20p@h.x:80/", "gen:^//u:%20p@h.x:80^/^^"},
    {"gen://u@h:80@k", "gen:^//u@h:80@k^^^", authority},
    {"gen://;:&=+$,@h/", "gen:^//;:&=+$,@h^/^^"},
    {"gen://u?@h/", "gen:^//u^^?@h/^"},
    {"gen://[1]/", "gen:^//[1]^/^^", authority},
    {"gen://[::%25g]/", "gen:^//[::%25g]^/^^", authority},
    {"gen://[::]/", "gen:^//[::]^/^^"},
    {"gen://[::1", "gen:^//[::1^^^", authority},
    {"gen://[::1]x/", "gen:^//[::1]x^/^^", authority},
    {"gen://[fe80::1%25AB]/", "gen:^//[fe80::1%25AB]^/^^"},
    {"gen://[fe80::%2f1]/", "gen:^//[fe80::%2f1]^/^^", authority},
    {"gen://h:8a/", "gen:^//h:8a^/^^", authority},
    {"gen://h%20!$&'()*+,;=/", "gen:^//h%20!$&'()*+,;=^/^^"},
    // Files.
    {"file:C:\\dir\\f.txt", "file:^//^/c:/dir/f.txt^^"},
    {"FILE:///c|/dir/f.txt", "file:^//^/c:/dir/f.txt^^"},
    {"file:C:x", "file:^^C:x^^"},
    {"file:///C:", "file:^//^/C:^^"},
    {"file:///%43%7c/x", "file:^//^/C%7c/x^^"},
    {"file:///%43:/x", "file:^//^/c:/x^^"},
    {"file://LocalHost/c:/x", "file:^//^/c:/x^^"},
    {"file://localhostile/x", "file:^//ile^/x^^"},
    {"file://localhost", "file:^//^^^"},
    {"file://H/%5C%2F", "file:^//h^/%5C%2F^^"},
    {"file:C:/x", "file:^^C:/x^^", 0, true},
    {"file://LocalHost/C|/x", "file:^//LocalHost^/C|/x^^", path, true},
    // SIP.
    {"sip:u%40x@h;transport=tcp?k=1", "sip:^u%40x@h^;transport=tcp^?k=1^"},
    {"sips:%41%3B%3f:%26%3B@H%41:5060", "sips:^A;?:&%3B@H%41:5060^^^", authority},
    {"sip:u:p@h:5060", "sip:^u:p@h:5060^^^"},
    {"sip:u:@[::1]", "sip:^u:@[::1]^^^"},
    {"sip:u:p:q@h", "sip:^u:p:q@h^^^", authority},
    {"sip:a/?&=+$,;b:&=+$,@h", "sip:^a/?&=+$,;b:&=+$,@h^^^"},
    {"sip:u:p;q@h", "sip:^u:p;q@h^^^", authority},
    {"sip:%3Ba@b;p=%26@c", "sip:^;a@b^;p=&@c^^", path},
    {"sip:h#f", "sip:^h#f^^^", authority},
    {"sip:a@b;p=\" %\x7F\";q=%5B%3b", "sip:^a@b^;p=%20%25%7f;q=[%3b^^"},
    {"sip:a@b;p=\"%41", "sip:^a@b^;p=\"A^^", path},
    {"sip:%41@b;p=%41\"\"%41?%41", "sip:^A@b^;p=AA^?A^"},
    {"sip:a@b;p=\"x?y\"", "sip:^a@b^;p=\"x^?y\"^", path | query},
    {"sip:a@b;is=@", "sip:^a@b^;is=@^^", path},
    {"sip:h;p=[]/:&+$", "sip:^h^;p=[]/:&+$^^"},
    {"sip:a@b;p=1=2", "sip:^a@b^;p=1=2^^", path},
    {"sip:a@b;p=1;q;%61%20[=:;;", "sip:^a@b^;p=1;q;a%20[=:;;^^"},
    // Telephone numbers.
    {"tel:+1-20-555", "tel:^+1-20-555^^^"},
    {"tel:*12#(AbF)", "tel:^*12#(AbF)^^^"},
    {"tel:+1*", "tel:^+1*^^^", authority},
    {"tel:+", "tel:^+^^^", authority},
    {"tel:+1F", "tel:^+1F^^^", authority},
    {"tel:%31", "tel:^%31^^^", authority},
    {"tel:1;=@@", "tel:^1^=@@^^", 0, false, ';'},
    {"tel:1;a-1=%20!%41;b", "tel:^1^a-1=%20!A;b^^", 0, false, ';'},
    {"tel:1;a=b;isub=@", "tel:^1^a=b;isub=@^^", 0, false, ';'},
    {"tel:1;isubs=@", "tel:^1^isubs=@^^", path, false, ';'},
    {"tel:1;a!=b", "tel:^1^a!=b^^", path, false, ';'},
    // Mail addresses.
    {"mailto:a@b,c@d?subject=x", "mailto:^a@b^c@d^?subject=x^", 0, false, ','},
    {"MAILTO:%61@b,c,d", "mailto:^a@b^c,d^^", 0, false, ','},
    {"mailto:a@b#f", "mailto:^a@b#f^^^", authority},
};

TEST(Parse, SetsTextComponentsAndFlags) {
    for (const ParseCase& test : parse_cases) {
        const Record record = parse(test.text, test.plain_file);
        std::string text = test.parts;
        if (test.separator != 0) {
            text.replace(text.find('^', text.find('^') + 1), 1, 1, test.separator);
        }
        std::erase(text, '^');
        EXPECT_EQ(record->text, text) << test.text;
        EXPECT_EQ(parts(*record), test.parts) << test.text;
        EXPECT_EQ(record->flags, test.flags) << test.text;
        const qncore::StringRange specific(record->authority.start(),
                                           record->fragment.start() - record->authority.start());
        EXPECT_EQ(record->schemeSpecificPart, specific) << test.text;
        const Record again = parse(record->text, test.plain_file);
        EXPECT_EQ(parts(*again), test.parts) << "a normal form is stable";
        EXPECT_EQ(again->flags, test.flags) << test.text;
    }
}

/// Normal forms that are not stable. All of them are required.
TEST(Parse, LeavesSomeNormalFormsUnstable) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"gen:%%341", "gen:%41", "gen:A"}, // a stray % begins an escape
        // One "localhost" is removed at a time, and a drive remains.
        {"file://localhostlocalhost/x", "file://localhost/x", "file:///x"},
        {"file://localhostc:/x", "file://c:/x", "file:///c:/x"},
        {"sip:a@b;p=\"[]\"", "sip:a@b;p=%5b%5d", "sip:a@b;p=[]"}, // quoted brackets
        {"sip:a@b;p=%\"41\"", "sip:a@b;p=%41", "sip:a@b;p=A"},    // quotes are removed
    };
    for (const auto& [text, once, twice] : cases) {
        EXPECT_EQ(parse(text)->text, once);
        EXPECT_EQ(parse(text)->flags, 0U) << "the normal form is what is judged";
        EXPECT_EQ(parse(once)->text, twice);
        EXPECT_EQ(parse(twice)->text, twice);
    }
}

TEST(Parse, AcceptsNullEmptyAndUnmeasuredTexts) {
    for (const Record& record :
         {qnuri::parse_uri_reference(nullptr, 3, false), qnuri::parse_uri_reference("x", 0, false),
          qnuri::parse_uri_reference(nullptr, false), qnuri::parse_uri_reference("", true),
          qnuri::uri_reference_from_text(nullptr, 3, true), qnuri::uri_from_file_name("", 0)}) {
        EXPECT_EQ(record, UriParseData::empty_record());
        EXPECT_TRUE(record->is_empty());
    }
    EXPECT_EQ(parts(*qnuri::parse_uri_reference("a:b?c", std::string::npos, false)), "a:^^b^?c^");
    EXPECT_EQ(parts(*qnuri::parse_uri_reference("a:b?c", 3, false)), "a:^^b^^");
}

TEST(Parse, AllocatesTheRecordAndItsText) {
    const std::string text = "http://host.example/a/long/path?query#fragment";
    const std::size_t before = support::allocations();
    const Record record = qnuri::parse_uri_reference(text.data(), text.size(), false);
    EXPECT_EQ(support::allocations() - before, 2);
    for (const std::size_t size : {300U, 3U}) {
        const Record decoded =
            parse("gen:" + std::string(size, 'a') + std::string(90, '"') + "%41");
        EXPECT_LE(decoded->text.capacity(), decoded->text.size() + 3);
    }
    const std::string quotes = "sip:h;p=" + std::string(1'000'000, '"');
    EXPECT_EQ(parse(quotes)->text.capacity(), std::string().capacity());
}

TEST(FileNames, BecomeReferences) {
    // A name, the text from `uri_reference_from_text` with file names, its flags, and the text from
    // `uri_from_file_name` if it differs.
    const std::tuple<std::string_view, const char*, std::uint32_t, const char*> cases[] = {
        {"C:\\a b\\c%d.txt", "file:///c:/a%20b/c%25d.txt", 0, nullptr},
        {"\\\\srv\\share\\x", "file://srv/share/x", 0, nullptr},
        {"///srv/x", "///srv/x", 0, nullptr},
        {"c:x", "c:x", 0, nullptr},
        {"1:/x", "1:/x", scheme, nullptr},
        {"C:/a#b?c#d", "file:///c:/a%23b?c#d", 0, nullptr},
        {"\\\\?\\C:\\x", "file://?\\C:\\x", query, nullptr},
        {"/dir/%41 b", "/dir/%2541%20b", 0, nullptr},
        {"/dir/%41b", "/dir/Ab", 0, "/dir/%2541b"},
        {"/dir/a#b", "/dir/a#b", 0, "/dir/a%23b"},
        {"\\\\", "//", 0, nullptr},
        {"//h|", "//h|", authority, "//h%7c"},
        {"a b\\c?d\\", "a%20b/c?d\\", query, nullptr},
        {"a#b c", "a#b c", fragment, nullptr},
        {"gen:a b", "gen:a b", path, nullptr},
    };
    for (const auto& [name, text, flags, from_file_name] : cases) {
        const std::vector<char> buffer(name.begin(), name.end());
        const Record record = qnuri::uri_reference_from_text(buffer.data(), buffer.size(), true);
        EXPECT_EQ(record->text, text) << name;
        EXPECT_EQ(record->flags, flags) << name;
        EXPECT_EQ(qnuri::uri_from_file_name(buffer.data(), buffer.size())->text,
                  from_file_name != nullptr ? from_file_name : text);
    }
}

TEST(PercentEncoding, DecodesAllOrAClass) {
    const std::pair<const char*, std::string> cases[] = {
        {"a%20b", "a b"}, {"%41%4a%4A", "AJJ"}, {"%4", "%4"},
        {"%%41", "%A"},   {"%2541", "%41"},     {"%fF", "\xFF"},
        {"%g1", "%g1"},   {"%@1%1`", "%@1%1`"}, {"%00", std::string(1, '\0')},
    };
    for (const auto& [text, decoded] : cases) {
        EXPECT_EQ(qnuri::percent_decode(text), decoded) << text;
    }
    EXPECT_EQ(qnuri::percent_decode("%41%2f%2D", qnuri::chars::alpha), "A%2f%2D");
    EXPECT_EQ(qnuri::percent_encode("aB-/\xFF%", qnuri::chars::alnum), "aB%2d%2f%ff%25");
}

} // namespace
