#pragma once
// The SMS gateway's web-service interface: SOAP 1.1 over HTTP,
// document style, the two operations the program calls. Every call runs on
// the calling thread's event loop and never blocks it: the answer arrives
// later through a callback, so the till keeps working while the gateway is
// slow. Each request is posted exactly once: our own small HTTP client on a
// plain socket, because Qt's network access manager posts a request again by
// itself when the connection closes before an answer, which delivered a
// message twice.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace SmsGateway {

// Where and how the gateway is reached. fromSettings() reads our own keys of
// myini.ini (section 程序参数):
//   短信服务器      base address of the gateway server ("http://host[:port]";
//                  a bare host gets "http://")
//   短信命名空间    namespace URI of the interface (blank: the service
//                  description's targetNamespace)
//   短信超时        seconds allowed for each HTTP exchange (default "30")
//   短信证书校验    "否" turns off the check of the server's certificate
//                  (default "是": checked)
struct Config {
    QString server;
    QString namespaceUri;
    int timeoutMs = 30000;
    bool verifyCertificates = true;

    static Config fromSettings();
    // The service description's address: server + "/mms/services/info?wsdl".
    QString wsdlUrl() const;
};

// One call's outcome: the text of the result element "out", or an error.
struct Result {
    QString out;
    QString error;  // empty when the call went through
    // A failed call whose request reached the gateway without being refused
    // by it: the connection dropped after the request was written, no
    // answer came in time, or the answer was an HTTP error other than 4xx
    // and 503, unreadable or too large. The gateway may have acted on it,
    // so it must not be posted again. False when the request never left (no
    // connection, the service description not read, or the server closed
    // the connection or answered before the request was written) or the
    // gateway refused it, with a SOAP Fault, an HTTP status 400-499 or 503.
    bool outcomeUnknown = false;
    // The call's beforeWrite left it unwritten (write with no arguments):
    // nothing was sent, nothing failed.
    bool dropped = false;
    bool ok() const { return error.isEmpty(); }
};

using Done = std::function<void(const Result &)>;

// Writes the call's request with these arguments at once: true once it is
// handed to the connection, false (nothing sent, and nothing will be) when
// the connection is gone meanwhile, or the server has closed it or answered
// before getting the request (the call then fails as never sent). No
// arguments: the call ends unwritten (Result::dropped).
using Write = std::function<bool(const QStringList &in)>;
// Asked once the call's connection is up (the service description read,
// connected, TLS done), right before its request would be written, with
// the arguments the call was given. It may write at once or later; what it
// does later belongs to context, which lives as long as the connection
// (no answer deadline runs meanwhile). A connection that closes first ends
// the call as never sent.
using BeforeWrite = std::function<void(const QStringList &in, QObject *context, Write write)>;

class Client
{
public:
    explicit Client(Config config = Config::fromSettings());

    // Both start the call and return at once; done runs once on this thread
    // when the call has ended (never from inside these functions). The call
    // belongs to context: when context is destroyed first, the call is
    // dropped and done never runs.
    //
    // sendSMS: in0 … in9, sent in this order. Its answer is not looked at:
    // any well-formed SOAP answer that is not a Fault, with an HTTP status
    // of 200-299, counts as sent. An answer larger than 1 MB is not read.
    void sendSMS(const QStringList &in, QObject *context, Done done, BeforeWrite beforeWrite = {});
    // getbalance: the text of the answer's element "out".
    void getbalance(const QString &in0, const QString &in1, QObject *context, Done done);

    // The endpoint and namespace are taken from the service description at
    // the first call and kept for the run (per description address). Tests
    // start from scratch with this.
    static void forgetEndpoints();

private:
    Config m_config;
};

}  // namespace SmsGateway
