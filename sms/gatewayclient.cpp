#include "sms/gatewayclient.h"

#include "platform/inifile.h"
#include "platform/textutil.h"

#include <QHash>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace SmsGateway {
namespace {

const QString SoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString WsdlPath = QStringLiteral("/mms/services/info?wsdl");

// What the service description tells us, kept for the run (the window
// thread is the only one that calls the gateway).
struct Endpoint {
    QUrl address;
    QString targetNamespace;
};
QHash<QString, Endpoint> &endpoints()
{
    static QHash<QString, Endpoint> cache;
    return cache;
}

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QString error;  // no complete HTTP answer (refused, closed, cut short, timed out)
};

// Reads one HTTP/1.1 response from what arrived so far. Interim 1xx answers
// are skipped. Returns false while more is needed; closed: the server has
// closed the connection, so what is there is all there will be.
bool readResponse(QByteArray buffer, bool closed, HttpAnswer *answer)
{
    const QString cutShort = QStringLiteral("短信网关的回答不完整");
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (!closed)
                return false;
            answer->error = buffer.isEmpty() ? QStringLiteral("短信网关没有回答就断开了连接") : cutShort;
            return true;
        }
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool numeric = false;
        const int status = statusLine.value(1).toInt(&numeric);
        if (!statusLine.value(0).startsWith("HTTP/") || !numeric) {
            answer->error = QStringLiteral("短信网关的回答无法识别：不是 HTTP 回答");
            return true;
        }
        qint64 length = -1;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed().toLower();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "transfer-encoding")
                chunked = value.contains("chunked");
        }
        buffer.remove(0, headEnd + 4);
        if (status >= 100 && status < 200)
            continue;
        answer->status = status;
        if (chunked) {
            QByteArray body;
            qsizetype pos = 0;
            for (;;) {
                const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
                if (lineEnd < 0)
                    break;
                bool ok = false;
                const qint64 size = buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    answer->error = QStringLiteral("短信网关的回答无法识别：分块格式错误");
                    return true;
                }
                if (size == 0) {
                    answer->body = body;
                    return true;
                }
                if (buffer.size() < lineEnd + 2 + size + 2)
                    break;
                body += buffer.mid(lineEnd + 2, size);
                pos = lineEnd + 2 + size + 2;
            }
            if (!closed)
                return false;
            answer->error = cutShort;
            return true;
        }
        if (length >= 0) {
            if (buffer.size() >= length) {
                answer->body = buffer.left(length);
                return true;
            }
            if (!closed)
                return false;
            answer->error = cutShort;
            return true;
        }
        // Neither length nor chunks: the body ends with the connection.
        if (!closed)
            return false;
        answer->body = buffer;
        return true;
    }
}

// One HTTP exchange on a connection of its own ("Connection: close"). The
// request is written once; whatever happens to the connection afterwards
// ends the exchange, it is never sent again. The answer is handed over
// from the event loop, never from inside a socket signal.
class HttpExchange : public QObject
{
public:
    using Finished = std::function<void(const HttpAnswer &)>;

    HttpExchange(const QUrl &url, const QByteArray *soapBody, const Config &config, QObject *parent,
                 Finished finished)
        : QObject(parent), m_finished(std::move(finished))
    {
        const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        if (!tls && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
            fail(QStringLiteral("短信网关的地址不是 http 或 https：") + url.toString());
            return;
        }
        const int port = url.port(tls ? 443 : 80);
        QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
        if (path.isEmpty())
            path = "/";
        if (url.hasQuery())
            path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
        QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
        if (host.contains(':'))
            host = '[' + host + ']';
        if (port != (tls ? 443 : 80))
            host += ':' + QByteArray::number(port);
        QByteArray request = (soapBody ? "POST " : "GET ") + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (soapBody) {
            // The charset is given by the XML declaration only.
            request += "Content-Type: text/xml\r\nSOAPAction: \"\"\r\nContent-Length: "
                       + QByteArray::number(soapBody->size()) + "\r\n";
        }
        request += "Connection: close\r\n\r\n";
        if (soapBody)
            request += *soapBody;

        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this, config] {
            fail(QStringLiteral("短信网关在 %1 秒内没有回答").arg(Text::number(config.timeoutMs / 1000.0)));
        });
        m_deadline.start(config.timeoutMs);

        if (tls) {
            auto *ssl = new QSslSocket(this);
            if (!config.verifyCertificates)
                ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            m_socket = ssl;
        } else {
            m_socket = new QTcpSocket(this);
        }
        connect(m_socket, &QAbstractSocket::readyRead, this, [this] { received(false); });
        connect(m_socket, &QAbstractSocket::disconnected, this, [this] { received(true); });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError || m_written)
                received(true);
            else
                fail(QStringLiteral("无法连接短信网关：") + m_socket->errorString());
        });
        connect(m_socket, &QAbstractSocket::bytesWritten, this, [this] { m_written = true; });
        // Written once the connection (and the TLS handshake) is up.
        if (tls) {
            auto *ssl = static_cast<QSslSocket *>(m_socket);
            connect(ssl, &QSslSocket::encrypted, this, [this, request] { m_socket->write(request); });
            ssl->connectToHostEncrypted(url.host(), quint16(port));
        } else {
            connect(m_socket, &QAbstractSocket::connected, this, [this, request] { m_socket->write(request); });
            m_socket->connectToHost(url.host(), quint16(port));
        }
    }

private:
    void received(bool closed)
    {
        if (m_done)
            return;
        if (m_socket->bytesAvailable() > 0)
            m_buffer += m_socket->readAll();
        closed = closed || m_socket->state() == QAbstractSocket::UnconnectedState;
        HttpAnswer answer;
        if (readResponse(m_buffer, closed, &answer))
            end(answer);
    }

    void fail(const QString &error)
    {
        HttpAnswer answer;
        answer.error = error;
        end(answer);
    }

    void end(const HttpAnswer &answer)
    {
        if (m_done)
            return;
        m_done = true;
        m_deadline.stop();
        // The socket goes with this object; closing it here could run inside
        // one of its own signals.
        if (m_socket)
            m_socket->disconnect(this);
        QMetaObject::invokeMethod(
            this,
            [this, answer] {
                Finished finished = std::move(m_finished);
                deleteLater();
                finished(answer);
            },
            Qt::QueuedConnection);
    }

    Finished m_finished;
    QAbstractSocket *m_socket = nullptr;
    QTimer m_deadline;
    QByteArray m_buffer;
    bool m_written = false;
    bool m_done = false;
};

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

// A parsed SOAP answer.
struct Parsed {
    enum Kind { Answer, Fault, Unreadable } kind = Unreadable;
    QString text;  // out text, faultstring or what is wrong
    bool hasOut = false;
};

Parsed parseResponse(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    bool inBody = false, sawBody = false;
    bool inFault = false, haveFault = false;
    bool haveOut = false;
    QString faultString, out;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("Body") && xml.namespaceUri() == SoapEnvelopeNs) {
            inBody = sawBody = true;
        } else if (inBody && name == QLatin1String("Fault")) {
            inFault = haveFault = true;
        } else if (inFault && name == QLatin1String("faultstring")) {
            faultString = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (inBody && !inFault && !haveOut && name == QLatin1String("out")) {
            out = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            haveOut = true;
        }
    }
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return {Parsed::Unreadable, QStringLiteral("短信网关的回答无法识别：") + xml.errorString()};
    if (xml.hasError() && !body.trimmed().isEmpty())
        return {Parsed::Unreadable, QStringLiteral("短信网关的回答不完整")};
    if (haveFault)
        return {Parsed::Fault, faultString.isEmpty() ? QStringLiteral("短信网关报告错误") : faultString};
    if (!sawBody)
        return {Parsed::Unreadable, QStringLiteral("短信网关的回答不是 SOAP 格式")};
    return {Parsed::Answer, out, haveOut};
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
    xml.writeDefaultNamespace(namespaceUri);
    xml.writeStartElement(namespaceUri, operation);
    for (qsizetype i = 0; i < in.size(); ++i)
        xml.writeTextElement(namespaceUri, QStringLiteral("in%1").arg(i), in.at(i));
    xml.writeEndDocument();
    return bytes;
}

// One operation: the service description when its endpoint is not known
// yet, then the one POST. Lives as a child of the caller's context object.
class Call : public QObject
{
public:
    Call(const Config &config, const QString &operation, const QStringList &in, bool needsOut, QObject *context,
         Done done)
        : QObject(context), m_config(config), m_operation(operation), m_in(in), m_needsOut(needsOut),
          m_done(std::move(done))
    {
        QMetaObject::invokeMethod(this, [this] { findEndpoint(); }, Qt::QueuedConnection);
    }

private:
    void findEndpoint()
    {
        if (m_config.server.isEmpty())
            return finish({QString(), QStringLiteral("没有设置短信网关的服务器地址（myini.ini 的 短信服务器）")});
        const QString key = m_config.wsdlUrl();
        const auto it = endpoints().constFind(key);
        if (it != endpoints().constEnd())
            return post(it.value());
        const QUrl url(key);
        new HttpExchange(url, nullptr, m_config, this, [this, key, url](const HttpAnswer &answer) {
            const QString failed = QStringLiteral("读取短信网关的服务描述失败：");
            if (!answer.error.isEmpty())
                return finish({QString(), failed + answer.error});
            if (answer.status != 200)
                return finish({QString(), failed + QStringLiteral("HTTP %1").arg(answer.status)});
            Endpoint found;
            const QString error = readServiceDescription(answer.body, url, &found);
            if (!error.isEmpty())
                return finish({QString(), error});
            endpoints().insert(key, found);
            post(found);
        });
    }

    void post(const Endpoint &endpoint)
    {
        const QString ns = m_config.namespaceUri.isEmpty() ? endpoint.targetNamespace : m_config.namespaceUri;
        if (ns.isEmpty())
            return finish({QString(), QStringLiteral("没有设置短信网关的命名空间（myini.ini 的 短信命名空间）")});
        const QByteArray envelope = buildEnvelope(ns, m_operation, m_in);
        new HttpExchange(endpoint.address, &envelope, m_config, this,
                         [this](const HttpAnswer &answer) { finish(interpret(answer)); });
    }

    Result interpret(const HttpAnswer &answer) const
    {
        if (!answer.error.isEmpty())
            return {QString(), answer.error};
        const Parsed parsed = parseResponse(answer.body);
        if (parsed.kind == Parsed::Fault)
            return {QString(), QStringLiteral("短信网关报告错误：") + parsed.text};
        if (answer.status < 200 || answer.status >= 300)
            return {QString(), QStringLiteral("短信网关返回 HTTP %1").arg(answer.status)};
        if (parsed.kind == Parsed::Unreadable)
            return {QString(), parsed.text};
        if (m_needsOut && !parsed.hasOut)
            return {QString(), QStringLiteral("短信网关的回答中没有结果")};
        return {parsed.text, QString()};
    }

    void finish(const Result &result)
    {
        Done done = std::move(m_done);
        deleteLater();
        done(result);
    }

    Config m_config;
    QString m_operation;
    QStringList m_in;
    bool m_needsOut;
    Done m_done;
};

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
    if (seconds && *seconds > 0 && *seconds <= 3600)
        c.timeoutMs = std::max(1, int(std::lround(*seconds * 1000)));
    c.verifyCertificates = Settings::read(QStringLiteral("短信证书校验"), QStringLiteral("是")) != QStringLiteral("否");
    return c;
}

QString Config::wsdlUrl() const { return server + WsdlPath; }

Client::Client(Config config) : m_config(std::move(config)) {}

void Client::sendSMS(const QStringList &in, QObject *context, Done done)
{
    new Call(m_config, QStringLiteral("sendSMS"), in, false, context, std::move(done));
}

void Client::getbalance(const QString &in0, const QString &in1, QObject *context, Done done)
{
    new Call(m_config, QStringLiteral("getbalance"), {in0, in1}, true, context, std::move(done));
}

void Client::forgetEndpoints() { endpoints().clear(); }

}  // namespace SmsGateway
