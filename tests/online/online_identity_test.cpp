/*
 * Exercises OnlineIdentityService: how it derives storage keys from an API origin, how it makes
 * public ids, and what ensureIdentity does against a LocalHttpServer answering the user ensure
 * endpoint. The checks cover which values land in the credential store and which in the
 * preferences file, the bearer token the shared BackendApiClient ends up holding, and the header
 * and body each captured request carried. The fixture gives every test a temporary preferences
 * file, a client pointed at the local server and a service over an in-memory credential store.
 * makeService builds further services over other stores while sharing that client and those
 * preferences, so one test can compare several starting states.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "core/online/backend_api_client.h"
#include "core/online/online_identity_service.h"
#include "core/platform/credential_store.h"
#include "core/platform/preferences_store.h"
#include "stand_in_server_support.h"
#include "support/local_http_server.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;
using testing::LocalHttpServer;

// Every registration in this file is answered at this one path; a later server.answer for the same
// path replaces the earlier answer.
const QByteArray kEnsurePath = "/api/users/ensure";

// Passing a null token leaves the "token" key out entirely, which is how tests build an answer
// that carries no token; userBody("user-1", nullptr) ends right after createdAtUtc.
QByteArray userBody(const char* id, const char* token) {
  QByteArray body = R"({"id":")" + QByteArray(id) +
                    R"(","publicId":"p","email":null,"displayName":null,)"
                    R"("createdAtUtc":"2026-01-01T00:00:00Z")";
  if (token) body += R"(,"token":")" + QByteArray(token) + '"';
  return body + '}';
}

// Parses the captured request body as JSON so tests can read single fields; nlohmann throws if the
// body is not valid JSON.
nlohmann::json bodyOf(const LocalHttpServer::Request& request) {
  return nlohmann::json::parse(request.body.toStdString());
}

// The first two origins expect the same prefix, so neither letter case nor an explicit 443 on
// https changes the key; an unusual scheme still yields a prefix, and each prefix ends in a dot so
// a name can be appended.
TEST(OnlineIdentityKeysTest, EachOriginHasItsOwnPrefix) {
  struct Case {
    const char* origin;
    const char* prefix;
  };
  const std::vector<Case> cases{
      {"https://host", "onlineIdentity.aHR0cHM6Ly9ob3N0OjQ0Mw."},
      {"https://HOST:443", "onlineIdentity.aHR0cHM6Ly9ob3N0OjQ0Mw."},
      {"HTTP://Example.COM", "onlineIdentity.aHR0cDovL2V4YW1wbGUuY29tOjgw."},
      {"http://127.0.0.1:8080", "onlineIdentity.aHR0cDovLzEyNy4wLjAuMTo4MDgw."},
      {"ftp://files.example", "onlineIdentity.ZnRwOi8vZmlsZXMuZXhhbXBsZTotMQ."},
  };
  // The origin is streamed into the failure message so a mismatch names its case.
  for (const Case& c : cases) {
    EXPECT_EQ(OnlineIdentityService::apiOriginStoragePrefix(QString::fromLatin1(c.origin)),
              QString::fromLatin1(c.prefix))
        << c.origin;
  }
}

// The shape is a fixed prefix followed by 32 lowercase hex digits, and two calls in a row must
// give different ids.
TEST(OnlineIdentityKeysTest, PublicIdsAreFreshHexOfSixteenBytes) {
  const QRegularExpression shape(QStringLiteral("^zorvathan-[0-9a-f]{32}$"));
  const QString first = OnlineIdentityService::makePublicId();
  const QString second = OnlineIdentityService::makePublicId();
  EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(shape.match(second).hasMatch()) << second.toStdString();
  EXPECT_NE(first, second);
}

// Members are destroyed in reverse order of declaration, so the service goes first, before the
// client, preferences and store it was built from.
class OnlineIdentityTest : public ::testing::Test {
 protected:
  // Preferences and the client must exist before makeService dereferences them.
  void SetUp() override {
    // The preferences file sits in the temporary folder, so each test starts with no file and
    // QTemporaryDir removes it afterwards.
    preferences = std::make_unique<PreferencesStore>(folder.filePath(QStringLiteral("prefs.json")));
    client = std::make_unique<BackendApiClient>(server.origin());
    service = makeService(credentials);
  }

  // Builds a service over the given store with the same client, preferences and "test." prefix;
  // its keys start with that prefix followed by the origin's prefix.
  std::unique_ptr<OnlineIdentityService> makeService(CredentialStore& store) {
    return std::make_unique<OnlineIdentityService>(*client, *preferences, store,
                                                   QStringLiteral("test."));
  }
  // Reads the raw bytes on disk so a test can check that a secret appears nowhere in the file, not
  // only that its key is absent; empty when the file cannot be opened.
  QByteArray preferencesFile() const {
    QFile file(preferences->filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Tests read an empty result as "no Authorization header was sent" on that request.
  QByteArray authorizationOf(int request) const {
    return server.requests().at(request).headers.value("authorization");
  }

  QTemporaryDir folder;
  LocalHttpServer server;
  // The tests set its values map and available flag directly to shape what the service finds.
  MemoryCredentialStore credentials;
  std::unique_ptr<PreferencesStore> preferences;
  std::unique_ptr<BackendApiClient> client;
  std::unique_ptr<OnlineIdentityService> service;
};

TEST_F(OnlineIdentityTest, TheFirstRegistrationStoresIdsAndKeepsTheTokenOutOfThePreferences) {
  server.answer(kEnsurePath, {200, userBody("user-1", "secret-token-1")});
  const BackendUser user = awaitTask(service->ensureIdentity());
  EXPECT_EQ(user.id, QStringLiteral("user-1"));

  ASSERT_EQ(server.requests().size(), 1);
  // Nothing is stored yet, so the first registration goes out without a bearer token.
  EXPECT_TRUE(authorizationOf(0).isEmpty());
  const nlohmann::json sent = bodyOf(server.requests().at(0));
  // The public id is kept like the token: a server that takes it as proof would hand the token
  // to whoever reads it.
  ASSERT_EQ(credentials.values.count(service->publicIdKey()), 1u);
  const QString publicId = credentials.values[service->publicIdKey()];
  // The public id the server received is the one the store now holds.
  EXPECT_EQ(QString::fromStdString(sent.at("publicId").get<std::string>()), publicId);
  EXPECT_FALSE(preferences->contains(service->publicIdKey()));
  // The raw file is searched too, so the id cannot sit under some other key either.
  EXPECT_FALSE(preferencesFile().contains(publicId.toUtf8()));
  EXPECT_EQ(sent.at("platform"), "linux");
  // The user id, unlike the token and the public id, is kept in the preferences.
  EXPECT_EQ(preferences->getString(service->userIdKey()), QStringLiteral("user-1"));

  EXPECT_EQ(credentials.values[service->tokenKey()], QStringLiteral("secret-token-1"));
  // The returned token is installed on the shared client, so later requests carry it.
  EXPECT_EQ(client->bearerToken(), QStringLiteral("secret-token-1"));
  EXPECT_FALSE(preferences->contains(service->tokenKey()));
  EXPECT_FALSE(preferencesFile().contains("secret-token-1"));
  // Keys start with the service prefix and then the origin's prefix, which keeps identities of
  // different servers apart.
  EXPECT_TRUE(service->publicIdKey().startsWith(
      QStringLiteral("test.") + OnlineIdentityService::apiOriginStoragePrefix(server.origin())));
}

TEST_F(OnlineIdentityTest, ASecondRegistrationSendsTheFirstTokenAndKeepsThePublicId) {
  server.answer(kEnsurePath, {200, userBody("user-1", "token-a")});
  awaitTask(service->ensureIdentity());
  server.answer(kEnsurePath, {200, userBody("user-1", "token-b")});
  awaitTask(service->ensureIdentity());
  ASSERT_EQ(server.requests().size(), 2);
  // The second registration proves the identity with the token from the first answer.
  EXPECT_EQ(authorizationOf(1), QByteArray("Bearer token-a"));
  // The public id made on the first run is reused rather than made again.
  EXPECT_EQ(bodyOf(server.requests().at(0)).at("publicId"),
            bodyOf(server.requests().at(1)).at("publicId"));
  // The client switches to the newest token the server handed out.
  EXPECT_EQ(client->bearerToken(), QStringLiteral("token-b"));
}

TEST_F(OnlineIdentityTest, AnAnswerWithoutTokenUsesTheStoredOneOrNone) {
  struct Case {
    const char* name;
    std::optional<QString> stored;
    std::optional<QString> expected;
  };
  // A stored token of only spaces counts as none, so the client ends up with no token at all.
  const std::vector<Case> cases{
      {"stored token", QStringLiteral("kept"), QStringLiteral("kept")},
      {"blank stored token", QStringLiteral("  "), std::nullopt},
      {"nothing stored", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryCredentialStore store;
    // The store is seeded before the service is built, with the fixture service's key, which
    // equals this service's key since both share prefix and origin.
    if (c.stored) store.values[service->tokenKey()] = *c.stored;
    // Setting "stale" on the shared client shows the service overwrites it in every case, down to
    // clearing it.
    client->setBearerToken(QStringLiteral("stale"));
    auto own = makeService(store);
    server.answer(kEnsurePath, {200, userBody("user-2", nullptr)});
    awaitTask(own->ensureIdentity());
    // An expected nullopt means the service cleared the client's token.
    EXPECT_EQ(client->bearerToken(), c.expected);
  }
  // Without a token, later requests carry no Authorization header.
  awaitTask(service->ensureIdentity());
  // The fixture's own store was never seeded and the answer has no token, so the last request goes
  // out bare.
  EXPECT_TRUE(authorizationOf(int(server.requests().size()) - 1).isEmpty());
}

TEST_F(OnlineIdentityTest, ABlankPublicIdIsReplacedAndStored) {
  // A public id of only whitespace is treated like a missing one.
  credentials.values[service->publicIdKey()] = QStringLiteral("   ");
  server.answer(kEnsurePath, {200, userBody("user-1", "t")});
  awaitTask(service->ensureIdentity());
  const QString stored = credentials.values[service->publicIdKey()];
  EXPECT_TRUE(stored.startsWith(QStringLiteral("zorvathan-")));
  // The replacement is what went to the server, not only what was stored.
  EXPECT_EQ(QString::fromStdString(bodyOf(server.requests().at(0)).at("publicId")), stored);
}

TEST_F(OnlineIdentityTest, APublicIdLeftInThePreferencesMovesToTheCredentialStore) {
  // An id left under the same key in the preferences is picked up on the next registration.
  preferences->setString(service->publicIdKey(), QStringLiteral("zorvathan-legacy"));
  server.answer(kEnsurePath, {200, userBody("user-1", "t")});
  awaitTask(service->ensureIdentity());
  // The old id is sent unchanged, so the server still recognises the account.
  EXPECT_EQ(bodyOf(server.requests().at(0)).at("publicId"), "zorvathan-legacy");
  EXPECT_EQ(credentials.values[service->publicIdKey()], QStringLiteral("zorvathan-legacy"));
  // After the move the id no longer appears anywhere in the preferences file.
  EXPECT_FALSE(preferencesFile().contains("zorvathan-legacy"));
}

TEST_F(OnlineIdentityTest, TheFirstRegistrationOfARunSendsTheStoredToken) {
  // Both values are present before the first call, as after an earlier run of the game.
  credentials.values[service->publicIdKey()] = QStringLiteral("zorvathan-mine");
  credentials.values[service->tokenKey()] = QStringLiteral("kept-token");
  server.answer(kEnsurePath, {200, userBody("user-1", nullptr)});
  awaitTask(service->ensureIdentity());
  // Even the first request of a new service carries the stored token.
  EXPECT_EQ(authorizationOf(0), QByteArray("Bearer kept-token"));
  EXPECT_EQ(bodyOf(server.requests().at(0)).at("publicId"), "zorvathan-mine");
  // The answer had no token, so the stored one stays on the client.
  EXPECT_EQ(client->bearerToken(), QStringLiteral("kept-token"));
}

// Against the stand-in server, which hands a known public id's account only to its token: each
// run starts with a new client, as the game does.
TEST(OnlineIdentityOnTheStandInTest, TheTokenProvesTheIdentityAndWithoutItAFreshOneStarts) {
  // This fixture's server keeps accounts across calls and checks the token against the public id.
  testing::StandInServerFixture stand;
  QTemporaryDir folder;
  PreferencesStore preferences(folder.filePath(QStringLiteral("prefs.json")));
  // Captured from each run so the test can seed another store under the same key.
  QString publicIdKey;
  // Each call builds a new client and service over the same preferences; only the credential store
  // passed decides what the run knows.
  const auto run = [&](CredentialStore& store) {
    BackendApiClient client(stand.server().origin());
    OnlineIdentityService identity(client, preferences, store, QStringLiteral("test."));
    publicIdKey = identity.publicIdKey();
    return awaitTask(identity.ensureIdentity());
  };
  MemoryCredentialStore kept;
  const BackendUser first = run(kept);
  EXPECT_EQ(run(kept).id, first.id);

  // The public id without its token, as whoever read it would have it, or as a run without a
  // credential store left it: refused by the server, so a fresh identity starts.
  MemoryCredentialStore lost;
  // Only the public id is copied; the token is left behind.
  lost.values[publicIdKey] = kept.values[publicIdKey];
  const BackendUser fresh = run(lost);
  EXPECT_NE(fresh.id, first.id);
  // The refused id was replaced in the lost store by a new one.
  EXPECT_NE(lost.values[publicIdKey], kept.values[publicIdKey]);
  // The new id and token now held by the lost store bring back the same fresh account.
  EXPECT_EQ(run(lost).id, fresh.id);
}

TEST_F(OnlineIdentityTest, WithoutACredentialStoreTheTokenLivesForTheRunOnly) {
  // Marks the credential store as unusable, so nothing may be written to it.
  credentials.available = false;
  server.answer(kEnsurePath, {200, userBody("user-1", "run-token")});
  awaitTask(service->ensureIdentity());
  server.answer(kEnsurePath, {200, userBody("user-1", nullptr)});
  // Clearing the client's token shows that the service re-installs the token it kept in memory
  // from the first answer.
  client->setBearerToken(std::nullopt);
  awaitTask(service->ensureIdentity());
  EXPECT_EQ(client->bearerToken(), QStringLiteral("run-token"));
  EXPECT_FALSE(preferencesFile().contains("run-token"));
  // The unusable store stayed untouched.
  EXPECT_TRUE(credentials.values.empty());
}

TEST_F(OnlineIdentityTest, APlainTextTokenLeavesThePreferencesOnlyOnceStoredSecurely) {
  for (const bool available : {true, false}) {
    SCOPED_TRACE(available ? "credential store" : "no credential store");
    MemoryCredentialStore store;
    store.available = available;
    // A token left in plain text in the preferences, under the token key.
    preferences->setString(service->tokenKey(), QStringLiteral("legacy"));
    auto own = makeService(store);
    server.answer(kEnsurePath, {200, userBody("user-1", nullptr)});
    awaitTask(own->ensureIdentity());
    // In both cases the old token is still used for this run.
    EXPECT_EQ(client->bearerToken(), QStringLiteral("legacy"));
    // The plain-text copy is removed only when the credential store can take it.
    EXPECT_EQ(preferences->contains(service->tokenKey()), !available);
    EXPECT_EQ(store.values.count(service->tokenKey()), available ? 1u : 0u);
    // Cleared so each pass starts from the same preferences.
    preferences->remove(service->tokenKey());
  }
}

TEST_F(OnlineIdentityTest, AFailedRegistrationLeavesTheStoredIdentity) {
  server.answer(kEnsurePath, {200, userBody("user-1", "first")});
  awaitTask(service->ensureIdentity());
  // A 503 answer makes the registration fail.
  server.answer(kEnsurePath, {503, R"({"message":"down"})"});
  // The failure reaches the caller as a BackendApiException, and nothing stored before is changed.
  EXPECT_THROW(awaitTask(service->ensureIdentity()), BackendApiException);
  EXPECT_EQ(preferences->getString(service->userIdKey()), QStringLiteral("user-1"));
  EXPECT_EQ(credentials.values[service->tokenKey()], QStringLiteral("first"));
  EXPECT_EQ(client->bearerToken(), QStringLiteral("first"));
}

TEST_F(OnlineIdentityTest, AnotherServerStartsAFreshIdentity) {
  server.answer(kEnsurePath, {200, userBody("user-1", "t")});
  awaitTask(service->ensureIdentity());
  // This origin is never contacted; only the keys derived from it are compared.
  BackendApiClient other(QStringLiteral("https://other.example"));
  OnlineIdentityService elsewhere(other, *preferences, credentials, QStringLiteral("test."));
  EXPECT_NE(elsewhere.publicIdKey(), service->publicIdKey());
  EXPECT_NE(elsewhere.tokenKey(), service->tokenKey());
  // Nothing stored for the first server shows up under the other server's keys.
  EXPECT_FALSE(preferences->contains(elsewhere.publicIdKey()));
}

}  // namespace
}  // namespace zorvathan
