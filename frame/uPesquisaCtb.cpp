#include "uPesquisaCtb.h"

#include "Controls.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLog.h"
#include "uMensagens.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMetaObject>

#include <thread>

#include <algorithm>
#include <cstring>

namespace ctb::frame {

ui::RadioGroup* CriarRgOnde(QWidget* parent)
{
    auto* rg = new ui::RadioGroup(QStringLiteral("rgOnde"), QStringLiteral("Onde"), parent);
    rg->setItems({QStringLiteral("Começando com"), QStringLiteral("Contendo"), QStringLiteral("Terminando com")});
    rg->setItemIndex(int(Onde::Contendo));
    return rg;
}

Onde OndeEscolhido(const ui::RadioGroup& rgOnde)
{
    const int i = rgOnde.itemIndex();
    return i == 0 ? Onde::ComecandoCom : i == 2 ? Onde::TerminandoCom : Onde::Contendo;
}

QString PadraoPesquisa(const QString& text, Onde onde)
{
    const QString before = onde == Onde::ComecandoCom ? QString() : QStringLiteral("%");
    const QString after = onde == Onde::TerminandoCom ? QString() : QStringLiteral("%");
    return (before + text + after).toUpper();
}

QString Condicoes::bind(const db::Value& value)
{
    const QString name = QStringLiteral("pCond%1").arg(params.size() + 1);
    params.emplace_back(name, value);
    return u':' + name;
}

void Condicoes::like(const QString& expression, const QString& text, Onde onde)
{
    if (text.isEmpty())
        return;
    const QString p = bind(PadraoPesquisa(text, onde));
    sql += QStringLiteral(" and %1 like cast(%2 as varchar(400))").arg(expression, p);
}

void Condicoes::add(const QString& condition, const db::Params& values)
{
    sql += condition;
    params.insert(params.end(), values.begin(), values.end());
}

void Condicoes::applyTo(db::Query& query) const
{
    for (const auto& [name, value] : params)
        query.setParam(name, value);
}

int ContarRegistros(const QString& statement, const db::Params& params)
{
    db::Query& q = ug::dmGlobal->quGeral;
    q.close();
    q.setSql(statement);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    int total = 0;
    try {
        q.open();
        total = int(q.field(0).value().asInt());
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    return total;
}

QString AtualizarStatusPesquisa(ui::StatusBar& status, int found, const std::function<std::optional<int>()>& total)
{
    const QString text = QStringLiteral("Registros Encontrados: %1").arg(found);
    status.setPanelText(1, text);
    if (status.panelText(0).isEmpty())
        if (const std::optional<int> n = total())
            status.setPanelText(0, QStringLiteral("Total de Registros: %1").arg(*n));
    return text;
}

struct ContagemAoLado::Estado {
    std::thread linha;
    // The search whose figures the window waits for: an earlier one's, still
    // queued, are dropped. Read and written on the window's thread only.
    int geracao = 0;
};

ContagemAoLado::ContagemAoLado(QObject* janela) : m_janela(janela), m_estado(std::make_shared<Estado>()) {}

ContagemAoLado::~ContagemAoLado()
{
    if (m_estado->linha.joinable())
        m_estado->linha.join();
}

void ContagemAoLado::iniciar(const QString& contagem, const db::Params& params, const QString& tabelaTotal,
                             Pronto pronto)
{
    if (m_estado->linha.joinable())
        m_estado->linha.join();
    const int geracao = ++m_estado->geracao;
    const bool total = !tabelaTotal.isEmpty() && !ug::dmGlobal->PularContagemTotal();
    db::Connection& principal = ug::dmGlobal->Database1;
    // The count's statement stays on the general query, closed, as a count in
    // place leaves it.
    db::Query& geral = ug::dmGlobal->quGeral;
    geral.close();
    geral.setSql(contagem);
    for (const auto& [nome, valor] : params)
        geral.setParam(nome, valor);
    if (principal.shared().hasPendingWork()) {
        const int encontrados = ContarRegistros(contagem, params);
        pronto(encontrados, total ? std::optional<int>(ug::TotalRegistros(tabelaTotal)) : std::nullopt);
        return;
    }
    // The figures reach the window through its event queue: dropped with it
    // when it is gone first.
    m_estado->linha = std::thread([janela = m_janela, estado = m_estado, geracao, conexao = principal.params(),
                                   contagem, params, total, tabelaTotal, pronto = std::move(pronto)] {
        int encontrados = 0;
        std::optional<int> linhas;
        try {
            db::Connection c(conexao);
            c.open();
            encontrados = int(c.scalar(contagem, params).asInt());
            if (total)
                linhas = int(c.scalar(QStringLiteral("select count(*) from ") + tabelaTotal).asInt());
        } catch (const std::exception& e) {
            // Left without figures, and said so in the log, on the window's thread.
            const QString erro = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(janela, [=] { ug::Log(QStringLiteral("ContagemAoLado"), erro, contagem); },
                                      Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            janela,
            [=] {
                if (estado->geracao == geracao)
                    pronto(encontrados, linhas);
            },
            Qt::QueuedConnection);
    });
}

void ContagemAoLado::aguardar()
{
    if (m_estado->linha.joinable())
        m_estado->linha.join();
    QCoreApplication::sendPostedEvents(m_janela, QEvent::MetaCall);
}

std::optional<int> TotalDaTabela(const QString& table)
{
    if (ug::dmGlobal->PularContagemTotal())
        return std::nullopt;
    return ug::TotalRegistros(table);
}

ui::StatusBar* MontarJanelaPesquisa(QWidget* janela, QWidget* campos, std::initializer_list<QWidget*> escolhas,
                                     QWidget* grade)
{
    auto* status = new ui::StatusBar(QStringLiteral("stInformacao"), janela);
    status->addPanel(250);
    status->addPanel(-1);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(campos, 1);
    auto* radios = new QVBoxLayout;
    for (QWidget* e : escolhas)
        radios->addWidget(e);
    opcoes->addLayout(radios);
    auto* layout = new QVBoxLayout(janela);
    layout->addLayout(opcoes);
    layout->addWidget(grade, 1);
    layout->addWidget(status);
    return status;
}

void RastrearAbertura(db::Query& query, const QString& mark)
{
    query.beforeOpen = [mark](db::DataSet& d) {
        ug::Log(mark, QStringLiteral("***INICIO"));
        ug::Log(mark, ug::GetSQLtextComParametros(static_cast<db::Query&>(d)));
    };
    query.afterOpen = [mark, previous = query.afterOpen](db::DataSet& d) {
        if (previous)
            previous(d);
        ug::Log(mark, QStringLiteral("***FIM"));
    };
}

void MostrarSqlSeDetectar(const QString& title, const QString& sqlWithValues)
{
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(title, sqlWithValues, false, QStringLiteral("Confirmação"));
}

}  // namespace ctb::frame
