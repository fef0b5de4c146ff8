// The lock keys as an X display reports them, on a private virtual X server.
#include <QProcess>
#include <QTest>

#include "../x_server.h"
#include "app/lock_keys.h"

// Xlib's macros would break the toolkit's headers: after them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

using namespace vorlan;

class LockKeysTest : public QObject {
    Q_OBJECT

  private:
    QProcess server_;
    Display* display_ = nullptr;

    void Lock(unsigned int mask, bool on) {
        XkbLockModifiers(display_, XkbUseCoreKbd, mask, on ? mask : 0);
        XSync(display_, False);
    }

  private slots:
    void initTestCase() {
        const QString missing = testing::MissingPrograms({"Xvfb"});
        if (!missing.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI")) {
                QFAIL(qPrintable(missing));
            }
            QSKIP(qPrintable(missing));
        }
        const QByteArray name = testing::StartXvfb(server_).toLatin1();
        QVERIFY2(!name.isEmpty(), "Xvfb did not start");
        display_ = XOpenDisplay(name.constData());
        QVERIFY2(display_ != nullptr, name.constData());
    }

    void cleanupTestCase() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        server_.terminate();
        server_.waitForFinished(5000);
    }

    // The indicators follow the locked modifiers of the display's keyboard, both ways.
    void indicatorsFollowTheDisplay() {
        Lock(LockMask | Mod2Mask, false);
        LockKeyState state = ReadXkbLockKeys(display_);
        QCOMPARE(state.caps, std::optional<bool>(false));
        QCOMPARE(state.num, std::optional<bool>(false));
        QCOMPARE(state.scroll, std::optional<bool>(false));

        Lock(LockMask, true);
        state = ReadXkbLockKeys(display_);
        QCOMPARE(state.caps, std::optional<bool>(true));
        QCOMPARE(state.num, std::optional<bool>(false));

        Lock(Mod2Mask, true);  // Num Lock in the server's default keyboard map
        Lock(LockMask, false);
        state = ReadXkbLockKeys(display_);
        QCOMPARE(state.caps, std::optional<bool>(false));
        QCOMPARE(state.num, std::optional<bool>(true));
        Lock(Mod2Mask, false);
    }

    void noDisplayIsNoAnswer() {
        const LockKeyState state = ReadXkbLockKeys(nullptr);
        QVERIFY(!state.caps && !state.num && !state.scroll);
    }
};

QTEST_GUILESS_MAIN(LockKeysTest)
#include "lock_keys_qtest.moc"
