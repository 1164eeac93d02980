#include "uLFClasMonofasicos.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbError.h"
#include "DbGrid.h"
#include "Messages.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uClasMonofasico.h"
#include "uControlesJanela.h"
#include "uDados.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uRelatorioGrade.h"

#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>
#include <optional>

namespace ctb::fiscal_books {

ui::FormVar<TfmLFClasMonofasicos> fmLFClasMonofasicos;

namespace {

RegisterDescription descricaoMonofasicos()
{
    RegisterDescription d;
    d.nome = QStringLiteral("fmLFClasMonofasicos");
    d.titulo = QStringLiteral("Receitas Isentas - Produtos Monofásicos");
    d.dados = []() -> db::Query& { return ug::quClasMonofasico(); };
    d.campoCodigo = QStringLiteral("NCNTCODIGO");
    d.tabela = QStringLiteral("ACEC16NCNT");
    d.colunaProximo = QStringLiteral("ncntcodigo");
    d.mascara = QStringLiteral("000");
    d.maior = 999;
    // The classification chosen answers with the monophasic code it points to.
    d.tipoPesquisa = 26;
    d.colunaPesquisa = QStringLiteral("NCNTCODIGO");
    d.novo = RegisterDescription::Novo::InserirRegistro;
    d.guardaPosicao = true;
    d.imprimir = [](RegisterWindow& w) { ug::GridtoRelatorio(*w.dbgdRegistros); };
    return d;
}

// With rows: "Acrescentar" or "Sobrepor"; nothing when the question is closed.
std::optional<bool> sobreporExistentes()
{
    if (ug::ContadorDados(QString(), QStringLiteral("ACEC16NCNT"), db::Value()) == 0)
        return false;
    const QString r = ug::MostraPergunta(QStringLiteral("Já existem registros cadastros?"),
                                         {QStringLiteral("Acrescentar"), QStringLiteral("Sobrepor")}, QString());
    if (r.isEmpty())
        return std::nullopt;
    return r == u"Sobrepor";
}

// The answer, the file and its rows; the number of rows inserted.
int importar()
{
    const std::optional<bool> sobrepor = sobreporExistentes();
    if (!sobrepor)
        return 0;
    const auto arquivo = ui::msg::openFile({QString(), QStringLiteral("Arquivo Texto(*.txt) | *.txt"), {}, {}});
    if (!arquivo || !QFileInfo(*arquivo).isFile())
        return 0;
    QFile f(*arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ug::MostraAviso(QStringLiteral("Não foi possível ler o arquivo %1.").arg(*arquivo), false);
        return 0;
    }
    return ImportaTabelaSPED(f.readAll(), *sobrepor);
}

}  // namespace

TfmLFClasMonofasicos::TfmLFClasMonofasicos() : RegisterWindow(descricaoMonofasicos())
{
    // Opened from the classification register, which stays on top: it would hide it.
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    sbImportaSPED = ledger::BotaoComDica(this, "sbImportaSPED", "SPED", "Importa Tabelas do SPED");
    dbedCodigoSPED = ledger::CampoLigado(this, &dsRegistro, "dbedCodigoSPED", "NCNTCODIGOSPED");
    dbedDescricao = ledger::CampoLigado(this, &dsRegistro, "dbedDescricao", "NCNTDESCRICAO");
    dbedDescricao->setMinimumWidth(420);
    dbedNCM = ledger::CampoLigado(this, &dsRegistro, "dbedNCM", "NCNTNCM");
    dbedNumeroCF = ledger::CampoLigado(this, &dsRegistro, "dbedNumeroCF", "FLNUMEROCFISCAL");
    dbedAliquotaPIS = ledger::CampoLigado(this, &dsRegistro, "dbedAliquotaPIS", "NCNTALQPIS");
    dbedAliquotaCOFINS = ledger::CampoLigado(this, &dsRegistro, "dbedAliquotaCOFINS", "NCNTALQCOFINS");
    stAviso = new ui::StatusBar(QStringLiteral("stAviso"), this);
    stAviso->addPanel(-1, QStringLiteral("Aviso: Insira na primeira posição da descrição o C.F. a ser impresso na nota fiscal"));

    db::Query& q = dados();
    auto rotulo = [&q](const char* campo) { return q.fieldByName(QString::fromLatin1(campo)).displayLabel(); };
    // The import sits beside the code, after the pattern's code row.
    adicionarLinha(QString(), {sbImportaSPED});
    adicionarLinha(rotulo("NCNTCODIGOSPED"), {dbedCodigoSPED});
    adicionarLinha(rotulo("NCNTDESCRICAO"), {dbedDescricao});
    adicionarLinha(rotulo("NCNTNCM"), {dbedNCM});
    adicionarLinha(rotulo("FLNUMEROCFISCAL"), {dbedNumeroCF});
    adicionarLinha(rotulo("NCNTALQPIS"), {dbedAliquotaPIS});
    adicionarLinha(rotulo("NCNTALQCOFINS"), {dbedAliquotaCOFINS});
    const QStringList campos = {QStringLiteral("NCNTCODIGOSPED"), QStringLiteral("NCNTDESCRICAO"),
                                QStringLiteral("NCNTNCM"),        QStringLiteral("FLNUMEROCFISCAL"),
                                QStringLiteral("NCNTALQPIS"),     QStringLiteral("NCNTALQCOFINS")};
    definirGrade(QStringLiteral("Cadastradas"), campos);
    const QStringList titulos = {QStringLiteral("Cód.SPED"), QStringLiteral("Descrição"), QStringLiteral("NCM"),
                                 QStringLiteral("Nº C.F."),  QStringLiteral("% PIS"),     QStringLiteral("% COFINS")};
    // Narrower than their columns' sizes, so that all six fit the window.
    const int larguras[] = {70, 245, 70, 80, 50, 60};
    for (int i = 0; i < titulos.size(); ++i) {
        dbgdRegistros->column(i).setTitle(titulos[i]);
        dbgdRegistros->column(i).setWidth(larguras[i]);
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(stAviso);
    resize(760, 560);

    sbImportaSPED->OnClick = [this] { ImportaSPED(); };
}

void TfmLFClasMonofasicos::ImportaSPED()
{
    db::Query& q = dados();
    ug::SalvarAlteracoes(q);
    int importados = 0;
    try {
        importados = importar();
    } catch (const ug::ErroTabelaSPED& e) {
        ug::MostraAviso(e.mensagem(), false);
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        ug::MostraAviso(ug::TratarExcecao(e), false);
    }
    ug::MostraAviso(QStringLiteral("Foram importados [%1] registros.").arg(importados), false);
    q.close();
    q.open();
}

TfmLFClasMonofasicos& AbreClasMonofasicos()
{
    TfmLFClasMonofasicos* f = ui::createForm(fmLFClasMonofasicos);
    f->Show();
    return *f;
}

int ImportaTabelaSPED(const QByteArray& conteudo, bool sobrepor)
{
    const std::vector<ug::LinhaTabelaSPED> linhas = ug::LerTabelaSPED(conteudo);
    // A file without codes replaces nothing.
    if (linhas.empty())
        return 0;
    db::Transaction& tx = ug::dmGlobal->IBTransaction1();
    // A whole table takes seconds: the progress window shows how far, and goes in any case.
    struct Progresso {
        ~Progresso() { ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar")); }
    } progresso;
    // Another user importing at the same moment may take the same codes: the
    // unit is undone and done again after the codes that user took.
    for (int tentativa = 1;; ++tentativa) {
        try {
            db::UnitOfWork unidade(tx);
            ug::PreparaSplashForm(int(linhas.size()), QStringLiteral("Importando a tabela do SPED..."),
                                  QStringLiteral("Mostrar"));
            qint64 codigo = ug::MaximoDado(QStringLiteral("NCNTCODIGO"), QStringLiteral("ACEC16NCNT"));
            if (sobrepor)
                ug::DeletaRegistros(QStringLiteral("ACEC16NCNT"), QString());
            db::Statement insere(ug::dmGlobal->Database1,
                                 QStringLiteral("insert into ACEC16NCNT (NCNTCODIGO, NCNTCODIGOSPED, NCNTDESCRICAO, "
                                                "NCNTNCM, NCNTNCMEX, NCNTALQPIS, NCNTALQCOFINS, FLNUMEROCFISCAL) "
                                                "values (:codigo, :sped, :descricao, :ncm, :ex, :pis, :cofins, '')"));
            for (const ug::LinhaTabelaSPED& l : linhas) {
                insere.setParams({{QStringLiteral("codigo"), ++codigo},
                                  {QStringLiteral("sped"), l.codigo},
                                  {QStringLiteral("descricao"), l.descricao},
                                  {QStringLiteral("ncm"), l.ncm},
                                  {QStringLiteral("ex"), l.ncmEx},
                                  {QStringLiteral("pis"), l.pis},
                                  {QStringLiteral("cofins"), l.cofins}});
                insere.execute();
                ug::PreparaSplashForm(0, QString(), QStringLiteral("Inc"));
            }
            unidade.commit();
            break;
        } catch (const db::KeyViolation&) {
            if (tentativa == 3)
                throw;
        }
    }
    tx.commitRetaining();
    return int(linhas.size());
}

}  // namespace ctb::fiscal_books
