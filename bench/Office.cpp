// An office on one server: one clerk's process, posting entries through the entry
// window's dataset (its rules, mirror, audit line and update object), a DCTF record
// for each through the DCTF window's dataset, and edits of some of its own rows,
// as bench/office.sh starts K of them at once against a loopback server. Every
// post is timed, from post() to its return, less the time the question of an edit
// waits on its answer. "check" then reads every row the clerks wrote and compares
// it with what each clerk typed; a difference fails the run.
// Floor: "floor" runs, for each post, the statements that post sends (the same
// texts, the update objects' taken from the datasets, the same values), each
// prepared once through the data layer's statements and transaction, with no
// dataset, window or rule, and the typing's reads between posts; with "grid",
// F1's DCTF grid too, as ours opens it: what the engine itself takes for the same
// work at the same K. office.sh runs it with the grid beside ours, and counts
// both sides' round trips so.
//
//   bench_office DATABASE CLIENT ENTRIES FOLDER               one clerk; waits for FOLDER/go after writing FOLDER/ready-CLIENT
//   bench_office DATABASE floor CLIENT ENTRIES FOLDER [grid]  the same clerk's posts as the engine's bare statements;
//                                                             "grid": F1's DCTF grid opened too
//   bench_office DATABASE check CLIENTS ENTRIES                every row of CLIENTS clerks
//   bench_office DATABASE grid ROWS...                         F1's DCTF grid over a table of ROWS records, each size in turn
#include "InicioBench.h"
#include "Modal.h"
#include "PtBr.h"
#include "Statement.h"
#include "TavoCtb70.h"
#include "Today.h"
#include "uCtbLancamento.h"
#include "uDataCtb.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

using namespace ctb;

namespace {

// What clerk `c` types for entry `n` (1-based): the same for the clerk and the check.
struct Entrada {
    int conta, contra;
    Currency valor;
    bool credito;
    QDate data;
    QString documento, historico;
};

constexpr int Contas = 200;  // analytic accounts 1000..1199, made by office.sh

Entrada entrada(int c, int n)
{
    Entrada e;
    e.conta = 1000 + (c * 37 + n) % Contas;
    e.contra = 1000 + (c * 37 + n + 1 + n % 7) % Contas;
    e.valor = Currency::fromRaw(((qint64(c) * 7919 + qint64(n) * 104729) % 900000 + 100) * 100);
    e.credito = n % 3 == 0;
    e.data = QDate(2024, 3, 1).addDays(n % 28);
    e.documento = QStringLiteral("%1%2").arg(c, 3, 10, QChar(u'0')).arg(n, 5, 10, QChar(u'0'));
    e.historico = QStringLiteral("Cliente %1 lançamento %2").arg(c).arg(n);
    return e;
}

// Each clerk's lot, apart from the sample company's.
int lote(int c) { return 1000 + c; }

// Entry n edits entry editada(n) of the same clerk, or none (0).
int editada(int n) { return n % 5 == 0 && n > 3 ? n - 3 : 0; }
Currency valorEditado(const Entrada& e) { return e.valor * 2 + Currency::fromRaw(100); }
QString historicoEditado(const Entrada& e) { return e.historico + QStringLiteral(" corrigido"); }

// The clerk answers "Sim" to updating the mirror, and nothing else may show.
class Atendente : public ui::ModalObserver {
public:
    qint64 esperaNs = 0;  // time questions waited for their answer
    QString inesperado;

    void modalStarting(QDialog& dialog, const ui::Shown& shown) override
    {
        QElapsedTimer t;
        t.start();
        if (shown.kind != ui::DialogKind::Question
            || !shown.text.startsWith(QStringLiteral("Deseja atualizar o lançamento de contra partida?"))) {
            inesperado = shown.text;
            QTimer::singleShot(0, &dialog, [d = &dialog] { d->done(QDialog::Rejected); });
            return;
        }
        QTimer::singleShot(0, &dialog, [this, d = &dialog, t] {
            for (auto* b : d->findChildren<QAbstractButton*>())
                if (b->text().remove(u'&') == u"Sim") {
                    esperaNs += t.nsecsElapsed();
                    b->click();
                    return;
                }
            inesperado = QStringLiteral("question without Sim");
            d->done(QDialog::Rejected);
        });
    }
};

double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t rank = std::size_t(std::ceil(p * double(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

// Tells office.sh this clerk is ready and waits for everyone's start.
void largada(int c, const QString& pasta)
{
    {
        QFile pronto(pasta + QStringLiteral("/ready-%1").arg(c));
        pronto.open(QIODevice::WriteOnly);
    }
    while (!QFile::exists(pasta + QStringLiteral("/go")))
        QThread::msleep(2);
}

// The clerk's line and every latency, for the office's own percentiles.
void relatar(int c, const std::vector<double>& ms, const QString& pasta)
{
    std::printf("client %3d: %zu posts  p50 %6.2f ms  p99 %6.2f ms  worst %6.2f ms\n", c, ms.size(),
                percentil(ms, 0.50), percentil(ms, 0.99), *std::max_element(ms.begin(), ms.end()));
    QFile f(pasta + QStringLiteral("/lat-%1").arg(c));
    if (f.open(QIODevice::WriteOnly))
        for (double v : ms)
            f.write(QByteArray::number(v, 'f', 3) + '\n');
}

int escriturario(int c, int total, const QString& pasta)
{
    Atendente atendente;
    ui::setModalObserver(&atendente);
    ::CriarDataCtb();
    ui::createForm(ledger::fmCtbLancamento);  // opens the entry dataset as the window does
    db::Query& lanc = frame::dmCtb->quCtbLanc;
    db::Query& dctf = frame::dmCtb->quLFLancDCTF;
    frame::dmCtb->UltimoLoteLancamento = lote(c);
    largada(c, pasta);

    std::vector<double> ms;  // every post, in order
    std::map<int, qint64> sequencias;
    auto postar = [&](db::Query& q) {
        const qint64 antes = atendente.esperaNs;
        QElapsedTimer t;
        t.start();
        q.post();
        ms.push_back(double(t.nsecsElapsed() - (atendente.esperaNs - antes)) / 1e6);
        if (!atendente.inesperado.isEmpty())
            throw std::runtime_error("shown: " + atendente.inesperado.toStdString());
    };
    for (int n = 1; n <= total; ++n) {
        const Entrada e = entrada(c, n);
        lanc.append();
        lanc.fieldByName("LCDATALANCAMENTO").setValue(e.data);
        lanc.fieldByName("PCCODIGO").setValue(e.conta);
        lanc.fieldByName("LCCONTRAPARTIDA").setValue(e.contra);
        lanc.fieldByName(e.credito ? "LCVALORCREDITO" : "LCVALORDEBITO").setValue(e.valor);
        lanc.fieldByName("LCLOTE").setValue(lote(c));
        lanc.fieldByName("LCDOCUMENTO").setValue(e.documento);
        lanc.fieldByName("LCHISTORICO").setValue(e.historico);
        postar(lanc);
        sequencias[n] = lanc.fieldByName("LCSEQUENCIA").asInteger();

        // F1 on the entry: its DCTF record.
        dctf.open();
        dctf.append();
        dctf.fieldByName("EDTIPO").setValue("R10");
        dctf.fieldByName("EDGRUPO").setValue("01");
        dctf.fieldByName("EDRECEITACODIGO").setValue("2172");
        dctf.fieldByName("EDPERIODO").setValue("M");
        dctf.fieldByName("EDDATAAPURACAO").setValue(e.data);
        dctf.fieldByName("EDNUMREFERENCIA").setValue(e.documento);
        dctf.fieldByName("EDVALOR").setValue(e.valor);
        postar(dctf);
        dctf.close();

        if (const int k = editada(n)) {
            const Entrada antiga = entrada(c, k);
            if (!lanc.locate(QStringLiteral("LCSEQUENCIA"), {db::Value(sequencias[k])}))
                throw std::runtime_error("entry to edit not in the grid");
            lanc.edit();
            lanc.fieldByName(antiga.credito ? "LCVALORCREDITO" : "LCVALORDEBITO").setValue(valorEditado(antiga));
            lanc.fieldByName("LCHISTORICO").setValue(historicoEditado(antiga));
            postar(lanc);
        }
    }
    delete ledger::fmCtbLancamento.get();
    ledger::fmCtbLancamento = nullptr;
    ::DestruirDataCtb();
    ui::setModalObserver(nullptr);
    relatar(c, ms, pasta);
    return 0;
}

// ---------------------------------------------------------------- the floor

// Binds a statement's every value by name: a name the statement lacks, or one of
// its own left unbound, is an error, so a changed update object stops the floor
// instead of leaving it behind the post it copies.
db::Statement& ligar(db::Statement& s, const db::Params& valores)
{
    s.clearParams();
    s.setParams(valores);
    for (const QString& nome : s.paramNames())
        if (std::none_of(valores.begin(), valores.end(),
                         [&](const auto& v) { return v.first.compare(nome, Qt::CaseInsensitive) == 0; }))
            throw std::runtime_error("floor: no value for :" + nome.toStdString() + " in " + s.sql().toStdString());
    return s;
}

// A select's first row read, as the rules read their lookups.
void lerUma(db::Statement& s, const db::Params& valores)
{
    ligar(s, valores).execute();
    s.fetch();
    s.close();
}

// A write that must touch a row, as the update object and the mirror's rule ask.
void alterarUma(db::Statement& s, const db::Params& valores)
{
    ligar(s, valores).execute();
    if (s.rowsAffected() == 0)
        throw std::runtime_error("floor: no row for " + s.sql().toStdString());
}

// An entry's row as the entry window holds it after its post.
struct Gravada {
    qint64 sequencia, espelho;
    QDate inclusao;
};

// What each post sends, in the order a post sends it (the entry window's dataset,
// its rules and the DCTF window's dataset), each statement prepared once.
class Piso {
public:
    explicit Piso(db::Connection& c)
        : m_c(c), m_empresa(ug::dmGlobal->iEmpresaAtiva), m_usuario(ug::dmGlobal->IbUserName),
          m_sequencia(c, QStringLiteral("select gen_id(GEN_LCSEQUENCIA, 1) from rdb$database")),
          m_conta(c, QStringLiteral("select PCDESCRICAO, PACODIGO, CCCODIGO, PCSALDO, PCTIPO, MOMOEDA "
                                    "from ACBC15PC where PCCODIGO = :c and PACODIGO = :e")),
          m_bloqueio(c, QStringLiteral("select first 1 1 from AUGC03BP where PACODIGO = :c "
                                       "and :d between BPDATAINICIAL and BPDATAFINAL and (BPMODULO = :m or BPMODULO = '')")),
          m_obrigatorio(c, QStringLiteral("select PCCCUSTOOBRIG from ACBC15PC where PACODIGO = :e and PCCODIGO = :c")),
          m_espelho(c, QStringLiteral(
                           "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCHISTORICO, LCVALORDEBITO, LCVALORCREDITO, "
                           "LCDATALANCAMENTO, LCDOCUMENTO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, PACODIGO, HCCODIGO, CCCODIGO, "
                           "XMCODIGO, XMCONTRAPARTIDA, FMNFCODIGO, FMNFMEITCFOP, LCTIPO, LCMOVIMENTOTIPO, LCDATAINCLUSAO, LCID, "
                           "LCLOCAL, LCEMITENTE, PGSEQUENCIA, CRSEQUENCIA) "
                           "values (gen_id(GEN_LCSEQUENCIA, 1), :conta, :lote, :hist, :deb, :cred, :data, :doc, :contra, "
                           ":contraseq, :emp, :hc, :cc, :xm, :xmcontra, :fmnf, :fmnfcfop, :tipo, :mov, :hoje, :id, :local, "
                           ":emitente, :pgseq, :crseq) returning LCSEQUENCIA")),
          m_espelhoAltera(c, QStringLiteral(
                                 "update ACBM19LC set PCCODIGO = :contra, LCLOTE = :lote, CCCODIGO = :cc, LCVALORDEBITO = :debito, "
                                 "LCVALORCREDITO = :credito, LCCONTRAPARTIDA = :conta, LCCONTRAPARTIDASEQ = :seq, "
                                 "LCDATAINCLUSAO = :inclusao, LCDATALANCAMENTO = :data, LCDOCUMENTO = :doc, HCCODIGO = :hc, "
                                 "LCHISTORICO = :hist where PACODIGO = :empresa and LCSEQUENCIA = :contraseq and PCCODIGO = "
                                 ":contraanterior")),
          m_auditoria(c, QStringLiteral("insert into AUGC04LG (LGCODIGO, LGUSUARIO, LGACAO, LGDETALHE, LGTABELA, LGDATA, LGHORA) "
                                        "values (gen_id(GEN_LGCODIGO, 1), :u, :a, :d, :t, :dt, :h)")),
          m_inclui(c, frame::dmCtb->quCtbLanc.updateSql().insertSql),
          m_altera(c, frame::dmCtb->quCtbLanc.updateSql().modifySql),
          m_releitura(c, frame::dmCtb->quCtbLanc.updateSql().refreshSql),
          m_dctfAbre(c, frame::dmCtb->quLFLancDCTF.sql()),
          m_dctfCodigo(c, QStringLiteral("select gen_id(GEN_EDCODIGO, 1) from rdb$database")),
          m_dctfInclui(c, frame::dmCtb->quLFLancDCTF.updateSql().insertSql)
    {
        for (db::Statement* s : {&m_sequencia, &m_conta, &m_bloqueio, &m_obrigatorio, &m_espelho, &m_espelhoAltera,
                                 &m_auditoria, &m_inclui, &m_altera, &m_releitura, &m_dctfAbre, &m_dctfCodigo,
                                 &m_dctfInclui})
            s->prepare();
    }

    // What typing the entry reads, before its post (not timed): its sequence and both accounts.
    qint64 digitar(const Entrada& e)
    {
        m_sequencia.execute();
        m_sequencia.fetch();
        const qint64 seq = m_sequencia.value(0).asInt();
        m_sequencia.close();
        for (int conta : {e.conta, e.contra})
            lerUma(m_conta, {{QStringLiteral("c"), conta}, {QStringLiteral("e"), m_empresa}});
        return seq;
    }

    // The entry's post: the lock check, the cost-centre rule's read, then in one
    // unit the mirror, the audit line and the row; the commit and the row read back.
    Gravada incluir(const Entrada& e, qint64 seq, int lt)
    {
        const QDate hoje = ctb::today();
        const Currency debito = e.credito ? Currency() : e.valor, credito = e.credito ? e.valor : Currency();
        verificar(e);
        Gravada g{seq, 0, hoje};
        {
            db::UnitOfWork unidade(m_c.shared());
            ligar(m_espelho, {{QStringLiteral("conta"), e.contra},        {QStringLiteral("lote"), lt},
                              {QStringLiteral("hist"), e.historico},      {QStringLiteral("deb"), credito},
                              {QStringLiteral("cred"), debito},           {QStringLiteral("data"), e.data},
                              {QStringLiteral("doc"), e.documento},       {QStringLiteral("contra"), e.conta},
                              {QStringLiteral("contraseq"), seq},         {QStringLiteral("emp"), m_empresa},
                              {QStringLiteral("hc"), {}},                 {QStringLiteral("cc"), {}},
                              {QStringLiteral("xm"), {}},                 {QStringLiteral("xmcontra"), {}},
                              {QStringLiteral("fmnf"), {}},               {QStringLiteral("fmnfcfop"), {}},
                              {QStringLiteral("tipo"), QStringLiteral("C")}, {QStringLiteral("mov"), {}},
                              {QStringLiteral("hoje"), hoje},             {QStringLiteral("id"), QStringLiteral("N")},
                              {QStringLiteral("local"), {}},              {QStringLiteral("emitente"), {}},
                              {QStringLiteral("pgseq"), {}},              {QStringLiteral("crseq"), {}}})
                .execute();
            g.espelho = m_espelho.value(0).asInt();
            auditar(QStringLiteral("Lançamento Incluído:%1").arg(seq), detalhe(e, lt, debito, credito),
                    QStringLiteral("ACBM19LC"));
            ligar(m_inclui, linha(e, g, lt, debito, credito)).execute();
            unidade.commit();
        }
        m_c.shared().commitRetaining();
        reler(e, g);
        return g;
    }

    // An edit of an earlier entry: the same checks, the mirror's update and its
    // row count, the audit line, the row's update and its row count, the commit
    // and the row read back.
    void alterar(const Entrada& e, const Gravada& g, int lt, Currency valor, const QString& historico)
    {
        const Currency debito = e.credito ? Currency() : valor, credito = e.credito ? valor : Currency();
        Entrada nova = e;
        nova.historico = historico;
        verificar(e);
        {
            db::UnitOfWork unidade(m_c.shared());
            alterarUma(m_espelhoAltera,
                       {{QStringLiteral("contra"), e.contra},   {QStringLiteral("lote"), lt},
                        {QStringLiteral("cc"), {}},             {QStringLiteral("debito"), credito},
                        {QStringLiteral("credito"), debito},    {QStringLiteral("conta"), e.conta},
                        {QStringLiteral("seq"), g.sequencia},   {QStringLiteral("inclusao"), g.inclusao},
                        {QStringLiteral("data"), e.data},       {QStringLiteral("doc"), e.documento},
                        {QStringLiteral("hc"), {}},             {QStringLiteral("hist"), historico},
                        {QStringLiteral("empresa"), m_empresa}, {QStringLiteral("contraseq"), g.espelho},
                        {QStringLiteral("contraanterior"), e.contra}});
            auditar(QStringLiteral("Lançamento Alterado:%1").arg(g.sequencia), detalhe(e, lt, debito, credito),
                    QStringLiteral("ACBM19LC"));
            db::Params valores = linha(nova, g, lt, debito, credito);
            valores.insert(valores.end(), {{QStringLiteral("OLD_LCSEQUENCIA"), g.sequencia},
                                           {QStringLiteral("OLD_PACODIGO"), m_empresa},
                                           {QStringLiteral("OLD_PCCODIGO"), e.conta}});
            alterarUma(m_altera, valores);
            unidade.commit();
        }
        m_c.shared().commitRetaining();
        reler(e, g);
    }

    // F1 on the entry (not timed): the record's code drawn and, with `grade`, the
    // DCTF window's rows opened first, as ours does (a read whose cost grows
    // with the table).
    qint64 abrirDctf(bool grade)
    {
        if (grade) {
            ligar(m_dctfAbre, {{QStringLiteral("empresa"), m_empresa}}).execute();
            m_dctfAbre.fetch();
        }
        m_dctfCodigo.execute();
        m_dctfCodigo.fetch();
        const qint64 codigo = m_dctfCodigo.value(0).asInt();
        m_dctfCodigo.close();
        return codigo;
    }

    // The DCTF record's post: its insert, its audit line and the commit, as the
    // DCTF dataset's post commits at once.
    void incluirDctf(const Entrada& e, const Gravada& g, qint64 codigo)
    {
        const Currency zero;
        ligar(m_dctfInclui,
              {{QStringLiteral("EDCODIGO"), codigo},           {QStringLiteral("EDTIPO"), QStringLiteral("R10")},
               {QStringLiteral("EDDATA"), QDate::currentDate()}, {QStringLiteral("EDSITUACAO"), {}},
               {QStringLiteral("EDGRUPO"), QStringLiteral("01")}, {QStringLiteral("EDRECEITACODIGO"), QStringLiteral("2172")},
               {QStringLiteral("EDPERIODO"), QStringLiteral("M")}, {QStringLiteral("EDDATAAPURACAO"), e.data},
               {QStringLiteral("EDCNPJDARF"), {}},             {QStringLiteral("EDNUMREFERENCIA"), e.documento},
               {QStringLiteral("EDVALOR"), e.valor},           {QStringLiteral("EDVALORMULTA"), zero},
               {QStringLiteral("EDVALORJUROS"), zero},         {QStringLiteral("EDVALORDEBITOPAGO"), zero},
               {QStringLiteral("EDPAGOMAIOR"), {}},            {QStringLiteral("EDFORMALIZA"), {}},
               {QStringLiteral("EDPERDCOMP"), {}},             {QStringLiteral("EDMEDIDAJUDICIAL"), {}},
               {QStringLiteral("EDCIDADE"), {}},               {QStringLiteral("EDUF"), {}},
               {QStringLiteral("EDTIPOCREDITO"), {}},          {QStringLiteral("EDVALORCOMPENSACAO"), zero},
               {QStringLiteral("LCSEQUENCIA"), g.sequencia},   {QStringLiteral("PACODIGO"), m_empresa}})
            .execute();
        auditar(QStringLiteral("Alterou Lançamento DCTF %1").arg(codigo), QStringLiteral("Nº Ref.: ") + e.documento,
                QStringLiteral("ALFM22ED"));
        m_c.shared().commitRetaining();
    }
    void fecharDctf() { m_dctfAbre.close(); }

private:
    void verificar(const Entrada& e)
    {
        lerUma(m_bloqueio, {{QStringLiteral("c"), m_empresa}, {QStringLiteral("d"), e.data}, {QStringLiteral("m"), QStringLiteral("CB")}});
        lerUma(m_obrigatorio, {{QStringLiteral("e"), m_empresa}, {QStringLiteral("c"), e.conta}});
    }
    void auditar(const QString& acao, const QString& detalheTexto, const QString& tabela)
    {
        ligar(m_auditoria, {{QStringLiteral("u"), m_usuario},
                            {QStringLiteral("a"), acao},
                            {QStringLiteral("d"), detalheTexto},
                            {QStringLiteral("t"), tabela},
                            {QStringLiteral("dt"), QDate::currentDate()},
                            {QStringLiteral("h"), QTime::currentTime()}})
            .execute();
    }
    void reler(const Entrada& e, const Gravada& g)
    {
        lerUma(m_releitura, {{QStringLiteral("LCSEQUENCIA"), g.sequencia},
                             {QStringLiteral("PACODIGO"), m_empresa},
                             {QStringLiteral("PCCODIGO"), e.conta}});
    }
    // "Lote: 1001 Data Lcto.: 02/03/2024 Valor R$1.127,48 D"
    static QString detalhe(const Entrada& e, int lt, Currency debito, Currency credito)
    {
        const bool d = !debito.isZero();
        return QStringLiteral("Lote: %1 Data Lcto.: %2 Valor R$%3")
            .arg(lt)
            .arg(ctb::ptbr::formatDate(e.data, QStringLiteral("dd/mm/yyyy")),
                 ctb::ptbr::formatNumber(d ? debito : credito, QStringLiteral("###,###,##0.00"))
                     + (d ? QStringLiteral(" D") : QStringLiteral(" C")));
    }
    // The stored columns of the row, as the entry dataset's update object binds them.
    db::Params linha(const Entrada& e, const Gravada& g, int lt, Currency debito, Currency credito) const
    {
        return {{QStringLiteral("PCCODIGO"), e.conta},           {QStringLiteral("LCCONTRAPARTIDA"), e.contra},
                {QStringLiteral("LCLOTE"), lt},                  {QStringLiteral("CCCODIGO"), {}},
                {QStringLiteral("LCVALORDEBITO"), debito},       {QStringLiteral("LCVALORCREDITO"), credito},
                {QStringLiteral("LCDOCUMENTO"), e.documento},    {QStringLiteral("HCCODIGO"), {}},
                {QStringLiteral("LCSEQUENCIA"), g.sequencia},    {QStringLiteral("LCCONTRAPARTIDASEQ"), g.espelho},
                {QStringLiteral("LCHISTORICO"), e.historico},    {QStringLiteral("LCDATAINCLUSAO"), g.inclusao},
                {QStringLiteral("LCDATALANCAMENTO"), e.data},    {QStringLiteral("LCID"), QStringLiteral("N")},
                {QStringLiteral("PACODIGO"), m_empresa},         {QStringLiteral("LCRECODIGO"), {}},
                {QStringLiteral("LCTIPO"), QStringLiteral("P")}, {QStringLiteral("LCMOVIMENTOTIPO"), {}}};
    }

    db::Connection& m_c;
    int m_empresa;
    QString m_usuario;
    db::Statement m_sequencia, m_conta, m_bloqueio, m_obrigatorio, m_espelho, m_espelhoAltera, m_auditoria, m_inclui,
        m_altera, m_releitura, m_dctfAbre, m_dctfCodigo, m_dctfInclui;
};

// The clerk's posts as the floor sends them: each timed from its first statement
// to its last (the row read back after the commit, as the dataset's post ends).
// With `grade` it opens F1's DCTF grid too, as ours does: every request ours
// sends, for office.sh to count against ours.
int piso(int c, int total, const QString& pasta, bool grade)
{
    ::CriarDataCtb();  // only for its datasets' statement texts: nothing opens
    Piso piso(ug::dmGlobal->Database1);
    largada(c, pasta);

    std::vector<double> ms;
    std::map<int, Gravada> gravadas;
    QElapsedTimer t;
    auto medir = [&](auto&& post) {
        t.start();
        post();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    for (int n = 1; n <= total; ++n) {
        const Entrada e = entrada(c, n);
        const qint64 seq = piso.digitar(e);
        medir([&] { gravadas[n] = piso.incluir(e, seq, lote(c)); });

        const qint64 codigo = piso.abrirDctf(grade);
        medir([&] { piso.incluirDctf(e, gravadas[n], codigo); });
        piso.fecharDctf();

        if (const int k = editada(n)) {
            const Entrada antiga = entrada(c, k);
            medir([&] { piso.alterar(antiga, gravadas.at(k), lote(c), valorEditado(antiga), historicoEditado(antiga)); });
        }
    }
    ::DestruirDataCtb();
    relatar(c, ms, pasta);
    return 0;
}

// ---------------------------------------------------------------- the check

struct Linha {
    qint64 conta, contra, contraSeq, lote;
    Currency debito, credito;
    QString documento, historico, tipo;
};

int verificar(ug::TdmGlobal& dm, int clientes, int total)
{
    int erros = 0;
    auto falha = [&](const QString& texto) {
        if (++erros <= 20)
            std::fprintf(stderr, "WRONG: %s\n", qPrintable(texto));
    };
    auto& db = dm.Database1;
    std::map<qint64, Linha> linhas;
    {
        db::Statement s(db, QStringLiteral("select LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, LCLOTE, "
                                           "LCVALORDEBITO, LCVALORCREDITO, LCDOCUMENTO, LCHISTORICO, LCTIPO "
                                           "from ACBM19LC where PACODIGO = 1 and LCLOTE between :a and :b"));
        s.setParams({{QStringLiteral("a"), lote(1)}, {QStringLiteral("b"), lote(clientes)}});
        s.execute();
        while (s.fetch())
            linhas[s.value(0).asInt()] = {s.value(1).asInt(), s.value(2).asInt(), s.value(3).asInt(),
                                          s.value(4).asInt(), s.value(5).asCurrency(), s.value(6).asCurrency(),
                                          s.value(7).asString().trimmed(), s.value(8).asString(),
                                          s.value(9).asString().trimmed()};
    }
    std::map<QString, qint64> porDocumento;  // the clerk's own row of each document
    for (const auto& [seq, l] : linhas)
        if (l.tipo == u"P" && !porDocumento.emplace(l.documento, seq).second)
            falha(QStringLiteral("document %1 posted twice").arg(l.documento));
    if (linhas.size() != std::size_t(2) * clientes * total)
        falha(QStringLiteral("%1 entries, expected %2").arg(linhas.size()).arg(2 * clientes * total));

    std::map<QString, std::pair<Currency, qint64>> dctf;  // by document: value, entry
    {
        db::Statement s(db, QStringLiteral("select EDNUMREFERENCIA, EDVALOR, LCSEQUENCIA from ALFM22ED where PACODIGO = 1"));
        s.execute();
        while (s.fetch())
            if (!dctf.emplace(s.value(0).asString().trimmed(), std::pair{s.value(1).asCurrency(), s.value(2).asInt()}).second)
                falha(QStringLiteral("DCTF record %1 twice").arg(s.value(0).asString()));
    }

    int edicoes = 0;
    for (int c = 1; c <= clientes; ++c) {
        Currency debitos, creditos, esperado;
        for (int n = 1; n <= total; ++n) {
            const Entrada e = entrada(c, n);
            bool foiEditada = false;
            for (int m = n + 1; m <= total; ++m)
                foiEditada = foiEditada || editada(m) == n;
            edicoes += foiEditada;
            const Currency valor = foiEditada ? valorEditado(e) : e.valor;
            const QString historico = foiEditada ? historicoEditado(e) : e.historico;
            esperado += valor;
            const auto at = porDocumento.find(e.documento);
            if (at == porDocumento.end()) {
                falha(QStringLiteral("client %1 entry %2 missing").arg(c).arg(n));
                continue;
            }
            const Linha& l = linhas[at->second];
            const auto espelho = linhas.find(l.contraSeq);
            if (l.conta != e.conta || l.contra != e.contra || l.lote != lote(c) || l.historico != historico
                || (e.credito ? l.credito : l.debito) != valor || !(e.credito ? l.debito : l.credito).isZero())
                falha(QStringLiteral("client %1 entry %2 differs from what was typed").arg(c).arg(n));
            if (espelho == linhas.end()) {
                falha(QStringLiteral("client %1 entry %2 has no mirror").arg(c).arg(n));
                continue;
            }
            const Linha& m = espelho->second;
            if (m.tipo != u"C" || m.conta != e.contra || m.contra != e.conta || m.contraSeq != at->second
                || m.debito != l.credito || m.credito != l.debito || m.documento != e.documento || m.lote != lote(c))
                falha(QStringLiteral("client %1 entry %2: its mirror differs").arg(c).arg(n));
            const auto d = dctf.find(e.documento);
            if (d == dctf.end() || d->second.first != e.valor || d->second.second != at->second)
                falha(QStringLiteral("client %1 entry %2: DCTF record missing or wrong").arg(c).arg(n));
        }
        for (const auto& [seq, l] : linhas)
            if (l.lote == lote(c)) {
                debitos += l.debito;
                creditos += l.credito;
            }
        if (debitos != creditos || debitos != esperado)
            falha(QStringLiteral("client %1: debits %2, credits %3, typed %4")
                      .arg(c)
                      .arg(QString::fromStdString(debitos.toScaled().toString()), QString::fromStdString(creditos.toScaled().toString()),
                           QString::fromStdString(esperado.toScaled().toString())));
    }
    if (dctf.size() != std::size_t(clientes) * total)
        falha(QStringLiteral("%1 DCTF records, expected %2").arg(dctf.size()).arg(clientes * total));
    // One audit line for each post.
    const struct {
        const char* acao;
        qint64 esperado;
    } auditoria[] = {{"Lançamento Incluído:%", qint64(clientes) * total},
                     {"Lançamento Alterado:%", edicoes},
                     {"Alterou Lançamento DCTF %", qint64(clientes) * total}};
    for (const auto& a : auditoria) {
        const qint64 n = db.scalar(QStringLiteral("select count(*) from AUGC04LG where LGACAO like :a"),
                                   {{QStringLiteral("a"), QString::fromUtf8(a.acao)}})
                             .asInt();
        if (n != a.esperado)
            falha(QStringLiteral("%1 audit lines \"%2\", expected %3").arg(n).arg(QString::fromUtf8(a.acao)).arg(a.esperado));
    }
    std::printf("checked %zu entries, %zu DCTF records, %d edits of %d clients: %s\n", linhas.size(), dctf.size(),
                edicoes, clientes, erros ? "WRONG" : "every row as typed");
    return erros ? 1 : 0;
}

// ---------------------------------------------------------------- the DCTF grid

double cpuMs()
{
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// The server's CPU time in ms, when office.sh names its process (SERVER_PID); -1 otherwise.
double serverCpuMs()
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(qEnvironmentVariable("SERVER_PID")));
    if (qEnvironmentVariable("SERVER_PID").isEmpty() || !f.open(QIODevice::ReadOnly))
        return -1;
    // After the command's closing parenthesis: state is field 3, utime and stime 14 and 15.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> campos = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return -1;
    return double(campos[11].toLongLong() + campos[12].toLongLong()) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// F1 on an entry opens the DCTF grid over every record of the active company
// (here every record of the table), shows its first row and draws the new
// record's code. Over a server the client library
// takes a whole batch of rows with the first one, and files each row it takes at
// the end of a list it walks from the start: the cost grows with the table, as
// the square of the rows taken, until the batch is full.
int grade(ug::TdmGlobal& dm, const std::vector<int>& tamanhos)
{
    ::CriarDataCtb();
    db::Query& dctf = frame::dmCtb->quLFLancDCTF;
    auto& conn = dm.Database1;
    constexpr int Rodadas = 50;
    for (const int tamanho : tamanhos) {
        db::Statement insere(conn, QStringLiteral(
                                       "insert into ALFM22ED (EDCODIGO, EDTIPO, EDGRUPO, EDRECEITACODIGO, EDPERIODO, "
                                       "EDDATA, EDDATAAPURACAO, EDNUMREFERENCIA, EDVALOR, PACODIGO) "
                                       "values (gen_id(GEN_EDCODIGO, 1), 'R10', '01', '2172', 'M', :d, :d, :ref, :v, 1)"));
        for (qint64 n = conn.scalar(QStringLiteral("select count(*) from ALFM22ED")).asInt(); n < tamanho; ++n) {
            insere.setParams({{QStringLiteral("d"), QDate(2024, 3, 1).addDays(int(n % 28))},
                              {QStringLiteral("ref"), QStringLiteral("G%1").arg(n, 8, 10, QChar(u'0'))},
                              {QStringLiteral("v"), Currency::fromRaw(n * 100 + 100)}});
            insere.execute();
        }
        conn.shared().commitRetaining();
        std::vector<double> ms;
        double cpu = 0, servidor = 0;
        for (int r = 0; r <= Rodadas; ++r) {
            if (r == 1)
                servidor = serverCpuMs();
            QElapsedTimer t;
            const double c0 = cpuMs();
            t.start();
            dctf.open();
            dctf.append();
            const double w = double(t.nsecsElapsed()) / 1e6;
            const double c = cpuMs() - c0;
            dctf.cancel();
            dctf.close();
            if (r > 0) {  // the first opens the statements
                ms.push_back(w);
                cpu += c;
            }
        }
        const double servidorFim = serverCpuMs();
        std::printf("DCTF grid over %6d records: open, first row and the new code p50 %6.2f ms, CPU: clerk %5.2f ms",
                    tamanho, percentil(ms, 0.50), cpu / Rodadas);
        if (servidor >= 0 && servidorFim >= 0)
            std::printf(", server %5.2f ms", (servidorFim - servidor) / Rodadas);
        std::printf("\n");
    }
    ::DestruirDataCtb();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 3,
                       "DATABASE CLIENT ENTRIES FOLDER | DATABASE floor CLIENT ENTRIES FOLDER [grid] | DATABASE check CLIENTS ENTRIES"
                       " | DATABASE grid ROWS...");
    try {
        if (QByteArray(argv[2]) == "grid") {
            std::vector<int> tamanhos;
            for (int i = 3; i < argc; ++i)
                tamanhos.push_back(QByteArray(argv[i]).toInt());
            return grade(inicio.dm(), tamanhos);
        }
        if (QByteArray(argv[2]) == "check" && argc > 4)
            return verificar(inicio.dm(), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
        if (QByteArray(argv[2]) == "floor" && argc > 5)
            return piso(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]),
                        argc > 6 && QByteArray(argv[6]) == "grid");
        if (argc < 5) {
            std::fprintf(stderr, "usage: %s DATABASE CLIENT ENTRIES FOLDER\n", argv[0]);
            return 2;
        }
        return escriturario(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "client %s: %s\n", argv[2], e.what());
        return 1;
    }
}
