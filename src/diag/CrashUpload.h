// Sending a crash report: one multipart/form-data HTTP/1.1 POST to the report server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Orvo {

// Everything one report request carries.
struct CrashReportRequest {
    std::map<std::string, std::string> mFields;
    std::string mProduct;
    std::string mVersion;
    std::string mUserText;
    std::string mErrorTitle;
    std::string mErrorText;
    bool mHasDemoFile = false;
    // May hold any bytes, zeros included.
    std::string mDemoBytes;
    std::string mHost;
};

// Head and body, byte for byte as the server reads them.
std::string BuildCrashReportRequest(const CrashReportRequest& request);

// The request for the report in the crash catcher's record, with the application's fields,
// product, version and demo file.
std::string GatherCrashReportRequest();

// The upload thread's body: gathers the report from the crash catcher's record and the
// application, and hands the request to the upload transfer.
void UploadCrashReport();

} // namespace Orvo
