#include "FleetToken.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

const QString Service = QStringLiteral("ventrova fleet");
constexpr int KeychainWaitMs = 10000; // a keychain that waits for its unlock dialog may take a while

} // namespace

QString MemoryOnlyTokenText()
{
    return QStringLiteral("No keychain answers: ventdesk keeps the token in memory for this run only.");
}

QString FleetToken::keyFor(const FleetSettings& settings) { return settings.user.trimmed() + QLatin1Char('@') + settings.url.trimmed(); }

void FleetToken::read(const FleetSettings& settings, Answer answer)
{
    const QString key = keyFor(settings);
    if (key == m_key && !m_token.isEmpty()) {
        answer(m_token, {});
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(Service, this);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [job, answer = std::move(answer)] {
        if (job->error() == QKeychain::NoError)
            answer(job->textData(), {});
        else
            answer({}, job->errorString());
    });
    job->start();
}

void FleetToken::store(const FleetSettings& settings, const QString& token, std::function<void(const QString& problem)> done)
{
    m_key = keyFor(settings);
    m_token = token;
    auto* job = new QKeychain::WritePasswordJob(Service, this);
    job->setKey(m_key);
    job->setTextData(token);
    connect(job, &QKeychain::Job::finished, this, [this, job, done = std::move(done)] {
        m_memoryOnly = job->error() != QKeychain::NoError;
        done(m_memoryOnly ? job->errorString() : QString());
    });
    job->start();
}

QString FleetToken::readNow(const FleetSettings& settings, QString* problem)
{
    // Shared with the job's answer, which may come after a wait that gave up.
    struct Reply {
        bool answered = false;
        QString token;
        QString problem;
        QEventLoop loop;
    };
    const auto reply = std::make_shared<Reply>();
    read(settings, [reply](const QString& token, const QString& why) {
        reply->answered = true;
        reply->token = token;
        reply->problem = why;
        reply->loop.quit();
    });
    if (!reply->answered) {
        QTimer::singleShot(KeychainWaitMs, &reply->loop, &QEventLoop::quit);
        reply->loop.exec();
    }
    *problem = reply->answered ? reply->problem : QStringLiteral("the keychain did not answer");
    return reply->token;
}
