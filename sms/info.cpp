/*
 * Calls the SMS gateway's SOAP service synchronously. The first call for a server address reads
 * the service description, takes the call address and target namespace from it, and keeps them in
 * a process-wide map guarded by a mutex. Each call then builds a document-style envelope, posts
 * it, and turns the answer into a Result. Every HTTP exchange runs on its own worker thread with a
 * private network manager and event loop, while the calling thread blocks until that thread ends.
 */
#include "sms/info.h"

#include "platform/inifile.h"
#include "platform/textutil.h"

#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <memory>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#include <QSslSocket>
#endif

namespace Info {
namespace {

const QString SoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString WsdlPath = QStringLiteral("/mms/services/info?wsdl");

// What the service description tells us, kept for the run.
struct Endpoint {
    QUrl address;
    QString targetNamespace;
};
// Guards g_endpoints, which every infoPortType shares. The map is keyed by the description address
// (Config::wsdlUrl), so clients of different servers keep separate entries.
QMutex g_endpointsMutex;
QHash<QString, Endpoint> g_endpoints;

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QString error;  // no HTTP answer at all (refused, closed, timed out)
};

// One HTTP exchange on a worker thread with its own network manager and event
// loop; the calling thread just waits for the worker to end.
HttpAnswer exchange(const QUrl &url, const QByteArray *soapBody, const Config &config)
{
    HttpAnswer answer;
    // The lambda captures answer, url and config by reference. This holds up because
    // worker->wait() returns only after the lambda has finished.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Created inside the worker so that the manager and its replies belong to this thread's
        // event loop.
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setTransferTimeout(config.timeoutMs);
#if QT_CONFIG(ssl)
        if (!config.verifyCertificates) {
            QSslConfiguration ssl = request.sslConfiguration();
            ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
            request.setSslConfiguration(ssl);
        }
#endif
        QNetworkReply *reply = nullptr;
        if (soapBody) {
            // The charset is given by the XML declaration only.
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
            request.setRawHeader("SOAPAction", "\"\"");
            reply = manager.post(request, *soapBody);
        } else {
            reply = manager.get(request);
        }
        bool timedOut = false;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        // The transfer timeout only fires when no data moves for timeoutMs, but this timer caps
        // the whole exchange. Its abort() surfaces as OperationCanceledError, which is reported
        // below as a timeout.
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        deadline.start(config.timeoutMs);
        // A reply that is already finished has emitted finished before the connect, so entering
        // the loop would wait until the deadline.
        if (!reply->isFinished())
            loop.exec();
        // Stays 0 when no HTTP answer arrived at all. The check below relies on this to tell "no
        // connection" from an HTTP error.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->isOpen())
            answer.body = reply->readAll();
        // The message gives seconds, for example 30000 ms → 30000 / 1000.0 = 30.
        if (timedOut || reply->error() == QNetworkReply::OperationCanceledError
            || reply->error() == QNetworkReply::TimeoutError) {
            answer.error = QStringLiteral("短信网关在 %1 秒内没有回答")
                               .arg(Text::number(config.timeoutMs / 1000.0));
        } else if (reply->error() != QNetworkReply::NoError && answer.status == 0) {
            answer.error = QStringLiteral("无法连接短信网关：") + reply->errorString();
        }
        // Deleted before the manager goes out of scope at the end of the lambda.
        delete reply;
    }));
    worker->start();
    worker->wait();
    return answer;
}

// The call address of service "info", port "infoHttpPort" (else the first
// SOAP address of the description) and the description's target namespace.
QString readServiceDescription(const QByteArray &wsdl, const QUrl &base, Endpoint *endpoint)
{
    QXmlStreamReader xml(wsdl);
    QString named, first;
    bool inService = false, inPort = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            const auto attrs = xml.attributes();
            // Once a definitions element has yielded a non-empty targetNamespace, later ones are
            // ignored.
            if (name == QLatin1String("definitions") && endpoint->targetNamespace.isEmpty())
                endpoint->targetNamespace = attrs.value(QLatin1String("targetNamespace")).toString();
            else if (name == QLatin1String("service"))
                inService = attrs.value(QLatin1String("name")) == QLatin1String("info");
            else if (name == QLatin1String("port"))
                inPort = inService && attrs.value(QLatin1String("name")) == QLatin1String("infoHttpPort");
            else if (name == QLatin1String("address") && attrs.hasAttribute(QLatin1String("location"))) {
                const QString location = attrs.value(QLatin1String("location")).toString().trimmed();
                if (first.isEmpty())
                    first = location;
                // Only the first address inside the named port is kept. Otherwise the first
                // address anywhere in the document is used.
                if (inPort && named.isEmpty())
                    named = location;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("service"))
                inService = false;
            else if (xml.name() == QLatin1String("port"))
                inPort = false;
        }
    }
    if (xml.hasError())
        return QStringLiteral("短信网关的服务描述无法识别：") + xml.errorString();
    const QString location = named.isEmpty() ? first : named;
    if (location.isEmpty())
        return QStringLiteral("短信网关的服务描述中没有调用地址");
    endpoint->address = base.resolved(QUrl(location));
    return {};
}

QString findEndpoint(const Config &config, Endpoint *endpoint)
{
    if (config.server.isEmpty())
        return QStringLiteral("没有设置短信网关的服务器地址（myini.ini 的 短信服务器）");
    const QString key = config.wsdlUrl();
    {
        QMutexLocker lock(&g_endpointsMutex);
        const auto it = g_endpoints.constFind(key);
        if (it != g_endpoints.constEnd()) {
            *endpoint = it.value();
            return {};
        }
    }
    const QUrl url(key);
    const HttpAnswer answer = exchange(url, nullptr, config);
    if (!answer.error.isEmpty())
        return QStringLiteral("读取短信网关的服务描述失败：") + answer.error;
    // Only 200 is accepted for the description. Redirects and other 2xx statuses fail.
    if (answer.status != 200)
        return QStringLiteral("读取短信网关的服务描述失败：HTTP %1").arg(answer.status);
    Endpoint found;
    const QString error = readServiceDescription(answer.body, url, &found);
    if (!error.isEmpty())
        return error;
    // Only successful lookups are cached, so after a failure the next call reads the description
    // again.
    QMutexLocker lock(&g_endpointsMutex);
    g_endpoints.insert(key, found);
    *endpoint = found;
    return {};
}

// A parsed SOAP answer.
struct Parsed {
    enum Kind { Out, Fault, Unreadable } kind = Unreadable;
    QString text;  // out text, faultstring or parse error
};

Parsed parseResponse(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    bool inBody = false;
    bool inFault = false;
    bool haveFault = false;
    QString faultString;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        // Body must be in the SOAP envelope namespace. Fault, faultstring and out are matched by
        // local name only.
        if (name == QLatin1String("Body") && xml.namespaceUri() == SoapEnvelopeNs) {
            inBody = true;
        } else if (inBody && name == QLatin1String("Fault")) {
            inFault = haveFault = true;
        } else if (inFault && name == QLatin1String("faultstring")) {
            faultString = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (inBody && !inFault && name == QLatin1String("out")) {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!xml.hasError())
                return {Parsed::Out, text};
        }
    }
    // A truncated body gives its own message, separate from malformed XML.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return {Parsed::Unreadable, QStringLiteral("短信网关的回答无法识别：") + xml.errorString()};
    if (xml.hasError())
        return {Parsed::Unreadable, QStringLiteral("短信网关的回答不完整")};
    // Reached only when no out was found and the XML parsed. A Fault without a faultstring gets a
    // generic text.
    if (haveFault)
        return {Parsed::Fault, faultString.isEmpty() ? QStringLiteral("短信网关报告错误") : faultString};
    return {Parsed::Unreadable, QStringLiteral("短信网关的回答中没有结果")};
}

// The SOAP 1.1 request of one document-style operation, parameters in0, in1, …
// in order; the writer escapes every value.
QByteArray buildEnvelope(const QString &namespaceUri, const QString &operation, const QStringList &in)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(SoapEnvelopeNs, QStringLiteral("soap"));
    xml.writeStartElement(SoapEnvelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(SoapEnvelopeNs, QStringLiteral("Body"));
    // Makes the operation and its in elements unprefixed children in the service namespace.
    xml.writeDefaultNamespace(namespaceUri);
    xml.writeStartElement(namespaceUri, operation);
    for (qsizetype i = 0; i < in.size(); ++i)
        xml.writeTextElement(namespaceUri, QStringLiteral("in%1").arg(i), in.at(i));
    // Closes every element still open: the operation, Body and Envelope.
    xml.writeEndDocument();
    return bytes;
}

}  // namespace

Config Config::fromSettings()
{
    Config c;
    c.server = Settings::read(QStringLiteral("短信服务器"), QString()).trimmed();
    if (!c.server.isEmpty() && !c.server.contains(QLatin1String("://")))
        c.server.prepend(QStringLiteral("http://"));
    while (c.server.endsWith(u'/'))
        c.server.chop(1);
    c.namespaceUri = Settings::read(QStringLiteral("短信命名空间"), QString()).trimmed();
    const auto seconds = Text::parseNumber(Settings::read(QStringLiteral("短信超时"), QStringLiteral("30")));
    // A value that does not parse, is 0 or less, or is above 3600 keeps the 30000 ms default. For
    // example, "1.5" → 1500 ms, and "0.0001" rounds to 0 and is raised to 1 ms.
    if (seconds && *seconds > 0 && *seconds <= 3600)
        c.timeoutMs = std::max(1, int(std::lround(*seconds * 1000)));
    // Any value other than exactly "否" keeps certificate checking on.
    c.verifyCertificates = Settings::read(QStringLiteral("短信证书校验"), QStringLiteral("是")) != QStringLiteral("否");
    return c;
}

QString Config::wsdlUrl() const { return server + WsdlPath; }

infoPortType::infoPortType(Config config) : m_config(std::move(config)) {}

Result infoPortType::sendSMS(const QStringList &in) { return call(QStringLiteral("sendSMS"), in); }

Result infoPortType::getbalance(const QString &in0, const QString &in1)
{
    return call(QStringLiteral("getbalance"), {in0, in1});
}

void infoPortType::forgetEndpoints()
{
    QMutexLocker lock(&g_endpointsMutex);
    g_endpoints.clear();
}

Result infoPortType::call(const QString &operation, const QStringList &in)
{
    Endpoint endpoint;
    const QString error = findEndpoint(m_config, &endpoint);
    if (!error.isEmpty())
        return {QString(), error};
    // A configured namespace takes precedence over the description's target namespace.
    const QString ns = m_config.namespaceUri.isEmpty() ? endpoint.targetNamespace : m_config.namespaceUri;
    if (ns.isEmpty())
        return {QString(), QStringLiteral("没有设置短信网关的命名空间（myini.ini 的 短信命名空间）")};
    const QByteArray envelope = buildEnvelope(ns, operation, in);
    const HttpAnswer answer = exchange(endpoint.address, &envelope, m_config);
    if (!answer.error.isEmpty())
        return {QString(), answer.error};
    const Parsed parsed = parseResponse(answer.body);
    // The Fault check comes before the status check, so a Fault sent with HTTP 500 reports the
    // gateway's faultstring rather than the status.
    if (parsed.kind == Parsed::Fault)
        return {QString(), QStringLiteral("短信网关报告错误：") + parsed.text};
    // A non-2xx answer without a Fault fails even if it contains an out element.
    if (answer.status < 200 || answer.status >= 300)
        return {QString(), QStringLiteral("短信网关返回 HTTP %1").arg(answer.status)};
    if (parsed.kind == Parsed::Unreadable)
        return {QString(), parsed.text};
    return {parsed.text, QString()};
}


}  // namespace Info
