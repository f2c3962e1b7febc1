/*
 * Turns the crash record into one complete HTTP request string and hands it to the upload
 * transfer. UploadCrashReport calls GatherCrashReportRequest, which copies the settings, the
 * application's fields and the demo file into a CrashReportRequest; BuildCrashReportRequest then
 * formats that structure without touching any shared state. A retry runs the whole path again, so
 * the record and the demo file are read anew.
 */
#include "diag/CrashUpload.h"

#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "diag/CrashAppHooks.h"
#include "diag/CrashReport.h"

namespace Orvo {

namespace {

// The header names this text as it is; in the body each part is preceded by "--" and the text, and
// the end is marked by a further "--" after it. All uses must stay identical.
const char kBoundary[] = "---------------------------7d3e1f30eec";

void AppendPart(std::string& body, const std::string& name, const std::string& value)
{
    body += "--";
    body += kBoundary;
    body += "\r\nContent-Disposition: form-data; name=\"";
    body += name;
    body += "\"\r\n";
    body += "\r\n";
    body += value;
    body += "\r\n";
}

} // namespace

std::string BuildCrashReportRequest(const CrashReportRequest& request)
{
    std::string body;
    for (const auto& [name, value] : request.mFields)
        AppendPart(body, name, value);
    AppendPart(body, "prod", request.mProduct);
    AppendPart(body, "version", request.mVersion);
    AppendPart(body, "usertext", request.mUserText);
    AppendPart(body, "errortitle", request.mErrorTitle);
    AppendPart(body, "errortext", request.mErrorText);
    // The flag alone decides whether the part is written; empty mDemoBytes still give a part with
    // headers and no content.
    if (request.mHasDemoFile) {
        body += "--";
        body += kBoundary;
        body += "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"lumora.dmo\"\r\n";
        body += "Content-Type: application/octet-stream\r\n";
        body += "\r\n";
        body += request.mDemoBytes;
        body += "\r\n";
    }
    body += "--";
    body += kBoundary;
    body += "--\r\n";

    // The head comes after the body because Content-Length needs the finished body's size; the
    // head's own bytes are not counted.
    std::string head = "POST /sumara_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    head += kBoundary;
    head += "\r\nUser-Agent: Mozilla/4.0 (compatible; lumora)\r\n";
    head += "Host: ";
    head += request.mHost;
    head += "\r\n";
    head += "Content-Length: ";
    head += FormatString("%d", static_cast<int>(body.size()));
    head += "\r\n";
    head += "Connection: close\r\n";
    head += "\r\n";
    return head + body;
}

std::string GatherCrashReportRequest()
{
    CrashReportRequest request;
    OrvoAppBase* app = gOrvoAppBase;
    // Without an application the extra fields are missing, and product and version go out as empty
    // parts.
    if (app) {
        app->GetCrashReportFields(request.mFields);
        request.mProduct = app->mProductName;
        request.mVersion = app->mProductVersion;
    }
    request.mUserText = CrashReportSettings::mUserText;
    request.mErrorTitle = CrashReportSettings::mErrorTitle;
    request.mErrorText = CrashReportSettings::mErrorText;
    request.mHasDemoFile = CrashReportSettings::mHasDemoFile;
    if (request.mHasDemoFile && app) {
        // An unreadable file is still announced, with no bytes.
        Buffer buffer;
        CrashHooks::ReadFileToBuffer(app, CrashReportSettings::mDemoFileName, buffer, 0);
        // The length is passed explicitly, so zero bytes in the file do not cut it short.
        if (buffer.GetDataPtr() && buffer.GetDataLen() > 0)
            request.mDemoBytes.assign(reinterpret_cast<const char*>(buffer.GetDataPtr()),
                                      static_cast<size_t>(buffer.GetDataLen()));
    }
    request.mHost = CrashReportSettings::mReportHost;
    return BuildCrashReportRequest(request);
}

void UploadCrashReport()
{
    const std::string request = GatherCrashReportRequest();
    CrashReportSettings::mUploadTransfer.SendRequestString(CrashReportSettings::mReportHost, request);
}

} // namespace Orvo
