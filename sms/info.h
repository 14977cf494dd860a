#pragma once
// The SMS gateway's web-service interface `infoPortType`: SOAP 1.1 over HTTP,
// document style, the two operations the program calls. Each call blocks the
// calling thread until the gateway answers or the timeout runs out; the HTTP
// exchange runs on a worker thread with its own event loop, so no timer or
// self-closing box of the calling thread fires in the middle of a call.
#include <QString>
#include <QStringList>

namespace Info {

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
    bool ok() const { return error.isEmpty(); }
};

class infoPortType
{
public:
    explicit infoPortType(Config config = Config::fromSettings());

    // in0 … in9, sent in this order.
    Result sendSMS(const QStringList &in);
    Result getbalance(const QString &in0, const QString &in1);

    // The endpoint and namespace are taken from the service description at
    // the first call and kept for the run (per description address). Tests
    // start from scratch with this.
    static void forgetEndpoints();

private:
    Result call(const QString &operation, const QStringList &in);

    Config m_config;
};

}  // namespace Info
