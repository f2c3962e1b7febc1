/*
 * Builds crash report requests and compares them byte for byte with a multipart form assembled
 * here by hand. Part and Head make the expected pieces, so headers and body are checked together,
 * with the length taken from the expected body. SampleRequest supplies the product, error and
 * host, and each test then sets the fields, the description or the demo bytes it is about.
 */
#include <gtest/gtest.h>

#include "diag/CrashUpload.h"

namespace CrashUploadTest {

namespace {

using namespace Orvo;

const std::string kB = "---------------------------7d3e1f30eec";

// The line end after the value belongs to the form's framing, not to the value. The sample error
// text ends in one of its own, so two follow each other there.
std::string Part(const std::string& name, const std::string& value)
{
    return "--" + kB + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

std::string Head(const std::string& host, size_t length)
{
    return "POST /sumara_error.php HTTP/1.1\r\n"
           "Content-Type: multipart/form-data; boundary=" + kB + "\r\n"
           "User-Agent: Mozilla/4.0 (compatible; lumora)\r\n"
           "Host: " + host + "\r\n"
           "Content-Length: " + std::to_string(length) + "\r\n"
           "Connection: close\r\n"
           "\r\n";
}

CrashReportRequest SampleRequest()
{
    CrashReportRequest request;
    request.mProduct = "Velmora";
    request.mVersion = "1.0.3";
    request.mErrorTitle = "Exception at 0001:0002A3F0";
    request.mErrorText = "Exception: Access Violation (code 0xc0000005) at address 0042A3F0 in thread 1\r\n";
    request.mHost = "reports.example.net:8080";
    return request;
}

TEST(CrashUpload, RequestBytes)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> fields;
        std::string userText;
        bool hasDemo;
        std::string demo;
        std::string expectedBody;
    };
    const std::string fixed = Part("prod", "Velmora") + Part("version", "1.0.3");
    const std::string report = Part("errortitle", "Exception at 0001:0002A3F0") +
        Part("errortext", "Exception: Access Violation (code 0xc0000005) at address 0042A3F0 in thread 1\r\n");
    const std::string demoHead = "--" + kB +
        "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"lumora.dmo\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n";
    const std::string close = "--" + kB + "--\r\n";
    // The length is given because the zero byte after 0x42 would otherwise end the string at four
    // bytes. The last four bytes, a line end and two dashes, look like the start of a delimiter
    // and must still go through unchanged.
    const std::string demoBytes("\x78\xEF\xBE\x42\x00\x02\x00\r\n--", 11);
    const Case cases[] = {
        // The base application adds no field: the body begins with "prod"; an empty description
        // still sends its part.
        {"no fields, no demo", {}, "", false, "", fixed + Part("usertext", "") + report + close},
        // Upper-case names sort first.
        {"fields by byte order", {{"alpha", "1"}, {"Zeta", "2"}, {"Mid", ""}}, "It froze.", false, "",
         Part("Mid", "") + Part("Zeta", "2") + Part("alpha", "1") + fixed + Part("usertext", "It froze.") + report +
             close},
        // The demo file's bytes go in unchanged, zeros included.
        {"demo file", {}, "", true, demoBytes,
         fixed + Part("usertext", "") + report + demoHead + demoBytes + "\r\n" + close},
        // An unreadable demo file is still announced, with no bytes.
        {"empty demo file", {}, "", true, "", fixed + Part("usertext", "") + report + demoHead + "\r\n" + close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashReportRequest request = SampleRequest();
        request.mFields = c.fields;
        request.mUserText = c.userText;
        request.mHasDemoFile = c.hasDemo;
        request.mDemoBytes = c.demo;
        const std::string bytes = BuildCrashReportRequest(request);
        EXPECT_EQ(bytes, Head("reports.example.net:8080", c.expectedBody.size()) + c.expectedBody);
    }
}

TEST(CrashUpload, ContentLengthCoversTheBodyFromTheFirstDelimiter)
{
    CrashReportRequest request = SampleRequest();
    request.mHasDemoFile = true;
    request.mDemoBytes = std::string(70000, '\0');
    const std::string bytes = BuildCrashReportRequest(request);
    // The headers end at the first empty line, and the body is counted from just behind its four
    // bytes.
    const size_t bodyStart = bytes.find("\r\n\r\n") + 4;
    ASSERT_EQ(bytes.compare(bodyStart, 2, "--"), 0);
    EXPECT_NE(bytes.find("Content-Length: " + std::to_string(bytes.size() - bodyStart) + "\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "--\r\n");
    // Five parts after the fields, and the demo file as a sixth.
    size_t parts = 0;
    // The closing delimiter has two dashes after the boundary instead of a line end, and the
    // boundary in the header lacks the two leading dashes, so neither is counted. What remains is
    // prod, version, usertext, errortitle, errortext and the demo file.
    for (size_t at = bytes.find("--" + kB + "\r\n"); at != std::string::npos; at = bytes.find("--" + kB + "\r\n", at + 1))
        ++parts;
    EXPECT_EQ(parts, 6u);
}

} // namespace

}  // namespace CrashUploadTest
