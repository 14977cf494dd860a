#include "sms/gatewayclient.h"

#include "platform/inifile.h"
#include "platform/textutil.h"

#include <QHash>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/socket.h>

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
    QString error;  // no complete HTTP answer (refused, closed, cut short, timed out, too large)
    bool requestWritten = false;  // the request left for the server
    bool dropped = false;         // ended unwritten by the caller
};

// The most an answer may hold, head and body together: a SOAP answer of the
// gateway is a few hundred bytes, its service description a few kilobytes.
// A server that sends more is not read further, so it can neither fill the
// memory nor keep the window thread busy until the deadline.
constexpr qint64 MaxAnswerBytes = 1024 * 1024;

// Reads one HTTP/1.1 response as it arrives. Every byte is looked at once
// and kept at most once; a size the server announces (Content-Length, a
// chunk) is checked against what is left of the limit before anything of it
// is read, so no sum of sizes can overflow. Interim 1xx answers are skipped.
class ResponseReader
{
public:
    // The next bytes that arrived; true once the answer is complete or failed.
    bool feed(QByteArrayView data)
    {
        qsizetype pos = 0;
        while (m_state != State::Done && pos < data.size()) {
            const QByteArrayView rest = data.sliced(pos);
            switch (m_state) {
            case State::Head:
            case State::ChunkSize:
            case State::ChunkEnd: {
                // Lines are gathered up to their '\n'.
                const qsizetype newline = rest.indexOf('\n');
                const qsizetype n = newline < 0 ? rest.size() : newline + 1;
                if (!use(n))
                    break;
                m_pending.append(rest.first(n));
                pos += n;
                if (newline >= 0)
                    lineEnded();
                break;
            }
            case State::Length:
            case State::ChunkData: {
                // Counted against the limit when its size was announced.
                const qsizetype n = qsizetype(std::min<qint64>(m_left, rest.size()));
                m_answer.body.append(rest.first(n));
                m_left -= n;
                pos += n;
                if (m_left == 0) {
                    if (m_state == State::Length)
                        finish();
                    else
                        m_state = State::ChunkEnd;
                }
                break;
            }
            case State::UntilClose:
                if (!use(rest.size()))
                    break;
                m_answer.body.append(rest);
                pos = data.size();
                break;
            case State::Done:
                break;
            }
        }
        return m_state == State::Done;
    }

    // The server has closed the connection: what is there is all there will be.
    void close()
    {
        if (m_state == State::Done)
            return;
        if (m_state == State::UntilClose)
            finish();
        else if (m_state == State::Head && m_used == 0)
            finish(QStringLiteral("短信网关没有回答就断开了连接"));
        else
            finish(cutShort());
    }

    const HttpAnswer &answer() const { return m_answer; }

private:
    enum class State { Head, Length, ChunkSize, ChunkData, ChunkEnd, UntilClose, Done };
    enum class Size { Ok, Unreadable, TooLarge };

    static QString cutShort() { return QStringLiteral("短信网关的回答不完整"); }
    static QString tooLarge() { return QStringLiteral("短信网关的回答超过 1 MB，已停止读取"); }
    static QString unreadable(const QString &what) { return QStringLiteral("短信网关的回答无法识别：") + what; }

    // Counts n more bytes of the answer; false (and failed) beyond the limit.
    bool use(qint64 n)
    {
        if (n > MaxAnswerBytes - m_used) {
            finish(tooLarge());
            return false;
        }
        m_used += n;
        return true;
    }

    // A size in decimal or hexadecimal digits, read no further than the
    // limit, so it never overflows.
    static Size readSize(QByteArrayView text, int base, qint64 *size)
    {
        text = text.trimmed();
        if (text.isEmpty())
            return Size::Unreadable;
        qint64 value = 0;
        for (const char c : text) {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return Size::Unreadable;
            value = value * base + digit;
            if (value > MaxAnswerBytes)
                return Size::TooLarge;
        }
        *size = value;
        return Size::Ok;
    }

    // Takes size bytes of body to come out of what is left of the limit.
    bool announce(Size read, qint64 size, const QString &what)
    {
        if (read == Size::Unreadable) {
            finish(unreadable(what));
            return false;
        }
        if (read == Size::TooLarge) {
            finish(tooLarge());
            return false;
        }
        return use(size);
    }

    void lineEnded()
    {
        if (m_state == State::Head) {
            if (m_pending.endsWith("\r\n\r\n"))
                headEnded();
            return;
        }
        if (!m_pending.endsWith("\r\n"))
            return finish(unreadable(QStringLiteral("分块格式错误")));
        const QByteArray line = m_pending.chopped(2);
        m_pending.clear();
        if (m_state == State::ChunkEnd) {
            if (!line.isEmpty())
                return finish(unreadable(QStringLiteral("分块格式错误")));
            m_state = State::ChunkSize;
            return;
        }
        // A chunk size, with extensions after ";" that mean nothing here.
        const qsizetype semicolon = line.indexOf(';');
        qint64 size = 0;
        const Size read = readSize(QByteArrayView(line).first(semicolon < 0 ? line.size() : semicolon), 16, &size);
        if (!announce(read, size, QStringLiteral("分块格式错误")))
            return;
        if (size == 0)
            return finish();
        m_left = size;
        m_state = State::ChunkData;
    }

    void headEnded()
    {
        const QList<QByteArray> lines = m_pending.chopped(4).split('\n');
        m_pending.clear();
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool numeric = false;
        const int status = statusLine.value(1).toInt(&numeric);
        if (!statusLine.value(0).startsWith("HTTP/") || !numeric)
            return finish(unreadable(QStringLiteral("不是 HTTP 回答")));
        bool chunked = false, haveLength = false;
        Size lengthRead = Size::Ok;
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArrayView value = QByteArrayView(lines[i]).sliced(colon + 1);
            if (name == "content-length") {
                haveLength = true;
                lengthRead = readSize(value, 10, &length);
            } else if (name == "transfer-encoding") {
                chunked = value.toByteArray().toLower().contains("chunked");
            }
        }
        if (status >= 100 && status < 200)
            return;  // the real answer follows
        m_answer.status = status;
        if (chunked) {
            m_state = State::ChunkSize;
        } else if (haveLength) {
            if (!announce(lengthRead, length, QStringLiteral("Content-Length 不是数字")))
                return;
            m_left = length;
            m_state = State::Length;
            if (length == 0)
                finish();
        } else {
            // Neither length nor chunks: the body ends with the connection.
            m_state = State::UntilClose;
        }
    }

    void finish(const QString &error = {})
    {
        m_answer.error = error;
        if (!error.isEmpty())
            m_answer.body.clear();
        m_state = State::Done;
    }

    State m_state = State::Head;
    QByteArray m_pending;  // the line or head not complete yet
    qint64 m_left = 0;     // of the body or the chunk being read
    qint64 m_used = 0;     // of the limit
    HttpAnswer m_answer;
};

// One HTTP exchange on a connection of its own ("Connection: close"). The
// request is written once, when the connection is up; whatever happens to
// the connection afterwards ends the exchange, it is never sent again. The
// answer is handed over from the event loop, never from inside a socket
// signal.
class HttpExchange : public QObject
{
public:
    using Finished = std::function<void(const HttpAnswer &)>;
    // Called when the connection is up; it writes the request (writeRequest)
    // or ends the exchange unwritten (drop), at once or later.
    using Connected = std::function<void(HttpExchange *)>;

    HttpExchange(const QUrl &url, const Config &config, QObject *parent, Finished finished, Connected connected)
        : QObject(parent), m_finished(std::move(finished)), m_timeoutMs(config.timeoutMs)
    {
        const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        m_tls = tls;
        if (!tls && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
            fail(QStringLiteral("短信网关的地址不是 http 或 https：") + url.toString());
            return;
        }
        const int port = url.port(tls ? 443 : 80);
        m_path = url.path(QUrl::FullyEncoded).toUtf8();
        if (m_path.isEmpty())
            m_path = "/";
        if (url.hasQuery())
            m_path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
        m_host = url.host(QUrl::FullyEncoded).toUtf8();
        if (m_host.contains(':'))
            m_host = '[' + m_host + ']';
        if (port != (tls ? 443 : 80))
            m_host += ':' + QByteArray::number(port);

        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("短信网关在 %1 秒内没有回答").arg(Text::number(m_timeoutMs / 1000.0)));
        });
        m_deadline.start(m_timeoutMs);

        if (tls) {
            auto *ssl = new QSslSocket(this);
            if (!config.verifyCertificates)
                ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            m_socket = ssl;
        } else {
            m_socket = new QTcpSocket(this);
        }
        // What a server sends faster than it is read waits in the system,
        // not here.
        m_socket->setReadBufferSize(ReadPiece);
        connect(m_socket, &QAbstractSocket::readyRead, this, [this] { received(false); });
        connect(m_socket, &QAbstractSocket::disconnected, this, [this] { received(true); });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError || m_written)
                received(true);
            else
                fail(QStringLiteral("无法连接短信网关：") + m_socket->errorString());
        });
        connect(m_socket, &QAbstractSocket::bytesWritten, this, [this] { m_written = true; });
        // The request waits for the connection (and the TLS handshake).
        const auto up = [this, connected] {
            if (!m_done)
                connected(this);
        };
        if (tls) {
            auto *ssl = static_cast<QSslSocket *>(m_socket);
            connect(ssl, &QSslSocket::encrypted, this, up);
            ssl->connectToHostEncrypted(url.host(), quint16(port));
        } else {
            connect(m_socket, &QAbstractSocket::connected, this, up);
            m_socket->connectToHost(url.host(), quint16(port));
        }
    }

    // While the caller gets its request ready, the gateway is not waited
    // for: the answer's deadline starts when the request is written.
    void holdDeadline() { m_deadline.stop(); }

    // Writes the request (a POST of soapBody, else a GET) and hands it to
    // the system at once; false when the connection is gone (nothing was
    // written). A request handed to the socket counts as written: what the
    // system did not take at once follows as soon as it can.
    bool writeRequest(const QByteArray *soapBody)
    {
        if (m_done || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        // A server that has closed the connection, or has already said
        // something, before it got the request is not taking it: nothing is
        // written, so it cannot have acted on it.
        const QString spokeFirst = serverSpokeFirst();
        if (!spokeFirst.isEmpty()) {
            fail(spokeFirst);
            return false;
        }
        QByteArray request = (soapBody ? "POST " : "GET ") + m_path + " HTTP/1.1\r\nHost: " + m_host + "\r\n";
        if (soapBody) {
            // The charset is given by the XML declaration only.
            request += "Content-Type: text/xml\r\nSOAPAction: \"\"\r\nContent-Length: "
                       + QByteArray::number(soapBody->size()) + "\r\n";
        }
        request += "Connection: close\r\n\r\n";
        if (soapBody)
            request += *soapBody;
        if (m_socket->write(request) < 0)
            return false;
        m_socket->flush();
        m_written = m_written || m_socket->bytesToWrite() < request.size();
        m_deadline.start(m_timeoutMs);
        return true;
    }

    // Ends the exchange without writing anything.
    void drop()
    {
        HttpAnswer answer;
        answer.dropped = true;
        end(answer);
    }

private:
    // Looked at in the system's receive queue, because the connection's
    // own notice of it may still wait in the event loop: the request is
    // often written from inside the connected signal's handling.
    QString serverSpokeFirst() const
    {
        if (m_socket->bytesAvailable() > 0)
            return QStringLiteral("短信网关没有接收请求就先回答了");
        const int fd = int(m_socket->socketDescriptor());
        if (fd < 0)
            return {};
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return QStringLiteral("短信网关没有接收请求就断开了连接");
        // Over TLS the bytes waiting may be the session's own records (a
        // TLS 1.3 server sends its tickets after the handshake), not an answer.
        if (n > 0 && !m_tls)
            return QStringLiteral("短信网关没有接收请求就先回答了");
        return {};
    }

    void received(bool closed)
    {
        if (m_done)
            return;
        // Read in pieces, so that no more than the limit is ever taken in.
        while (m_socket->bytesAvailable() > 0) {
            const QByteArray piece = m_socket->read(ReadPiece);
            if (piece.isEmpty())
                break;
            if (m_reader.feed(piece))
                return end(m_reader.answer());
        }
        if (closed || m_socket->state() == QAbstractSocket::UnconnectedState) {
            m_reader.close();
            end(m_reader.answer());
        }
    }

    void fail(const QString &error)
    {
        HttpAnswer answer;
        answer.error = error;
        end(answer);
    }

    void end(HttpAnswer answer)
    {
        if (m_done)
            return;
        m_done = true;
        answer.requestWritten = m_written;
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

    static constexpr qint64 ReadPiece = 64 * 1024;

    Finished m_finished;
    int m_timeoutMs;
    QByteArray m_path, m_host;
    QAbstractSocket *m_socket = nullptr;
    QTimer m_deadline;
    ResponseReader m_reader;
    bool m_written = false;
    bool m_done = false;
    bool m_tls = false;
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
         Done done, BeforeWrite beforeWrite)
        : QObject(context), m_config(config), m_operation(operation), m_in(in), m_needsOut(needsOut),
          m_done(std::move(done)), m_beforeWrite(std::move(beforeWrite))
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
        const auto get = [](HttpExchange *exchange) { exchange->writeRequest(nullptr); };
        new HttpExchange(url, m_config, this, [this, key, url](const HttpAnswer &answer) {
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
        }, get);
    }

    void post(const Endpoint &endpoint)
    {
        const QString ns = m_config.namespaceUri.isEmpty() ? endpoint.targetNamespace : m_config.namespaceUri;
        if (ns.isEmpty())
            return finish({QString(), QStringLiteral("没有设置短信网关的命名空间（myini.ini 的 短信命名空间）")});
        const QString operation = m_operation;
        const auto write = [ns, operation](HttpExchange *exchange, const QStringList &in) {
            const QByteArray envelope = buildEnvelope(ns, operation, in);
            return exchange->writeRequest(&envelope);
        };
        BeforeWrite beforeWrite = m_beforeWrite;
        const QStringList in = m_in;
        const auto connected = [write, beforeWrite, in](HttpExchange *exchange) {
            if (!beforeWrite) {
                write(exchange, in);
                return;
            }
            exchange->holdDeadline();
            const QPointer<HttpExchange> alive(exchange);
            beforeWrite(in, exchange, [alive, write](const QStringList &chosen) {
                if (!alive)
                    return false;
                if (chosen.isEmpty()) {
                    alive->drop();
                    return false;
                }
                return write(alive.data(), chosen);
            });
        };
        new HttpExchange(endpoint.address, m_config, this,
                         [this](const HttpAnswer &answer) { finish(interpret(answer)); }, connected);
    }

    Result interpret(const HttpAnswer &answer) const
    {
        // Every failure past this point came after the request was written,
        // but for a refusal in the gateway's own words.
        const auto unknown = [](const QString &error) { return Result{QString(), error, true}; };
        if (answer.dropped) {
            Result dropped;
            dropped.dropped = true;
            return dropped;
        }
        if (!answer.error.isEmpty())
            return {QString(), answer.error, answer.requestWritten};
        const Parsed parsed = parseResponse(answer.body);
        if (parsed.kind == Parsed::Fault)
            return {QString(), QStringLiteral("短信网关报告错误：") + parsed.text};
        // A 4xx status is the server turning the request away (wrong path,
        // refused account) before the service acts on it, and so is 503: the
        // server cannot handle requests now. Any other status outside 2xx
        // (500, or 502 and 504 from a proxy whose gateway may have been
        // reached) may come after the gateway has sent the messages.
        if ((answer.status >= 400 && answer.status < 500) || answer.status == 503)
            return {QString(), QStringLiteral("短信网关返回 HTTP %1").arg(answer.status)};
        if (answer.status < 200 || answer.status >= 300)
            return unknown(QStringLiteral("短信网关返回 HTTP %1").arg(answer.status));
        if (parsed.kind == Parsed::Unreadable)
            return unknown(parsed.text);
        if (m_needsOut && !parsed.hasOut)
            return unknown(QStringLiteral("短信网关的回答中没有结果"));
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
    BeforeWrite m_beforeWrite;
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

void Client::sendSMS(const QStringList &in, QObject *context, Done done, BeforeWrite beforeWrite)
{
    new Call(m_config, QStringLiteral("sendSMS"), in, false, context, std::move(done), std::move(beforeWrite));
}

void Client::getbalance(const QString &in0, const QString &in1, QObject *context, Done done)
{
    new Call(m_config, QStringLiteral("getbalance"), {in0, in1}, true, context, std::move(done), {});
}

void Client::forgetEndpoints() { endpoints().clear(); }

}  // namespace SmsGateway
