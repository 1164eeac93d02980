/*
 * Gives each window test its own open connection and a form to put controls in. SetUp opens the
 * connection before building the form; a test then adds its widgets, calls show() and acts on the
 * active window, using query() or scalar() to reach the same connection.
 */
#pragma once
// Window tests over a copy of the sample database: a form with a vertical
// layout, the driver answering dialogs, and the shared connection.
#include "Connection.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"
#include "SampleDatabase.h"
#include "TestDatabase.h"
#include "UiDriver.h"

#include <QTest>
#include <QVBoxLayout>
#include <memory>

class DbWindowTest : public ctb::test::UiTest {
protected:
    void SetUp() override
    {
        params = ctb::test::sampleDatabase(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        conn = std::make_unique<ctb::db::Connection>(params);
        conn->open();
        form = new ctb::ui::Form(QStringLiteral("fmDados"));
        layout = new QVBoxLayout(form);
    }

    template <class T>
    T* add(T* widget)
    {
        // The layout makes the form the widget's parent, so the form deletes it.
        layout->addWidget(widget);
        return widget;
    }
    void show()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    std::unique_ptr<ctb::db::Query> query(const QString& name, const QString& sql)
    {
        auto q = std::make_unique<ctb::db::Query>(*conn, name);
        q->setSql(sql);
        return q;
    }
    ctb::db::Value scalar(const QString& sql) { return conn->scalar(sql); }

    // Kept so that a test can open further connections to the same database.
    ctb::db::ConnectionParams params;
    std::unique_ptr<ctb::db::Connection> conn;
    ctb::ui::Form* form = nullptr;
    QVBoxLayout* layout = nullptr;
};
