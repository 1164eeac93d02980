// The billing and titles imports of the monthly routines over 5,000 documents
// (two receivable instalments each) and 5,000 payable titles (one withholding
// each, flagged "S"), on a copy of the sample database, embedded, forced writes
// off: ours through the tabs' routines (search, then each document or title one
// unit with a commit-retaining), against the engine's own interface running the
// same statements, each prepared once, with the same savepoints and commits. The
// floor does less: it decodes no row it fetches and shows no progress window.
// Rounds alternate which side runs first; medians printed.
//
//   bench_importacoes [ROUNDS]
#include "Application.h"
#include "Atendente.h"
#include "ContasAnaliticas.h"
#include "Controls.h"
#include "Modal.h"
#include "Preparado.h"
#include "Rodadas.h"
#include "SampleDatabase.h"
#include "TavoCtb70.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalFaturamento.h"
#include "uCtbRotinaMensalPagarReceber.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace ctb;
using bench::Data;
using bench::Preparado;
using bench::mediana;
using bench::segundos;

namespace {

constexpr int Documentos = 5000;

// Every dialog answered at once: the runs end with a message.
class Aceitar : public ui::ModalObserver {
public:
    void modalStarting(QDialog& dialog, const ui::Shown&) override
    {
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    }
};

void gerar(db::Connection& c)
{
    // The operation's account, an upper account of the sample chart, takes entries.
    test::ContasAnaliticas(c, {36});
    c.execute("update or insert into AFVC0901 (COD_OP, COD_NATUREZA, TIPO_OP, CTA_CONTABIL) values ('501', '5102', "
              "'1', 36) matching (COD_OP)");
    c.execute("update or insert into AUGC0301 (CODIGO_CLIENTE, NOME, CONTA_CONTABIL) values ('C0001', 'Cliente', '9') "
              "matching (CODIGO_CLIENTE)");
    c.execute("update or insert into AUGC0501 (FCOD, FNOME, FCTACTB) values ('F0001', 'Fornecedor', '21') matching (FCOD)");
    c.execute("update or insert into AUGC0501 (FCOD, FNOME, FCTACTB) values ('F0009', 'Receita', '24') matching (FCOD)");
    c.execute("update or insert into ALFC30IM (IMCODIGO, IMDESCRICAO, FOCODIGO) values (50, 'IRRF', 'F0009') "
              "matching (IMCODIGO)");
    c.execute(QStringLiteral(
                  "execute block as declare i integer = 1; declare n varchar(7); begin while (i <= %1) do begin "
                  "n = lpad(i, 6, '0'); "
                  "insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, DATA, ENTRADA_SAIDA, "
                  "TOTAL_DOC) values (:n, 'C0001', '1', '501', '01', '2024-03-10', 'S', 100 + :i); "
                  "insert into ACRC5001 (CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA, DATA_EMISSAO, "
                  "DATA_VENCIMENTO, VALOR_DOCUMENTO, PAG10) values ('01', :n, 'C0001', 1, '2024-03-10', '2024-04-10', "
                  "50, 50); "
                  "insert into ACRC5001 (CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA, DATA_EMISSAO, "
                  "DATA_VENCIMENTO, VALOR_DOCUMENTO, PAG10) values ('01', :n, 'C0001', 2, '2024-03-10', '2024-05-10', "
                  "50 + :i, 50 + :i); "
                  "n = lpad(i, 7, '0'); "
                  "insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                  "DATA_EMISSAO, DATA_VCTO, VALOR_DCTO, PGVALORORIGINAL, PCCODIGODEBITO, PCCODIGOCREDITO, OBSERVACAO, "
                  "SITUACAO) values ('01', :n, 'F0001', '01', '2024-03-10', '2024-04-10', 850, 1000, 12, 21, "
                  "'Título ' || :n, ' '); "
                  "insert into ALFM40IC (ICCODIGO, PGEMITENTE, PGDOCUMENTO, PGLOCAL, PGSEQUENCIA, IMCODIGO, ICVALOR, "
                  "ICCONTABILIZAR) values (:i, 'F0001', :n, '01', '01', 50, 150, 'S'); "
                  "i = i + 1; end end")
                  .arg(Documentos));
    c.shared().commit();
}

void esvaziar(db::Connection& c)
{
    c.execute("delete from ACBM19LC where LCLOTE in (800, 900)");
    c.execute("delete from AUGC04LG");
    bench::comVarredura(c);
}

// A select's rows fetched, none decoded; how many.
int todas(Preparado& p, Firebird::ITransaction* tra, const std::vector<Preparado::Valor>& valores)
{
    p.abrir(tra, valores);
    int n = 0;
    while (p.proxima())
        ++n;
    p.fechar();
    return n;
}

double nossoFaturamento(monthly_routines::TfmCtbRotinaMensal& f)
{
    QElapsedTimer t;
    t.start();
    monthly_routines::ImportarFatMovimento(f, "01/03/24", "31/03/24", "", "", "800", 0);
    return segundos(t);
}

double nossosTitulos(monthly_routines::TfmCtbRotinaMensal& f)
{
    QElapsedTimer t;
    t.start();
    monthly_routines::ImportarCtbPagarReceber(f, "01/03/24", "31/03/24", "01", "900");
    return segundos(t);
}

const char* const kInsert =
    "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCHISTORICO, LCVALORDEBITO, LCVALORCREDITO, "
    "LCDATALANCAMENTO, LCDOCUMENTO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, PACODIGO, HCCODIGO, CCCODIGO, XMCODIGO, "
    "XMCONTRAPARTIDA, FMNFCODIGO, FMNFMEITCFOP, LCTIPO, LCMOVIMENTOTIPO, LCDATAINCLUSAO, LCID, LCLOCAL, LCEMITENTE, "
    "PGSEQUENCIA, CRSEQUENCIA, LCFATURAMENTO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?)";

ISC_DATE dia(const QDate& d) { return ISC_DATE(QDate(1858, 11, 17).daysTo(d)); }

double pisoFaturamento(db::Connection& conn)
{
    bench::Piso piso(conn);
    auto& m = piso.m;
    Firebird::ITransaction* tra = piso.tra;
    Firebird::IAttachment* att = piso.att;
    Preparado pesquisa(
        m.st, att, tra,
        "select Op.COD_NATUREZA, Mov.DOCUMENTO, Mov.SERIE_DOC, Cta.PCCODIGO, Cta.PCDESCRICAO, Cta.PCORDENACAO, "
        "Mov.DATA, Mov.TOTAL_DOC, Cli.NOME, CP.PCCODIGO, CP.PCDESCRICAO, CP.PCORDENACAO, Mov.OPERACAO_DOC, "
        "Mov.LOCAL_DOC, Mov.COD_CLI, Mov.TOTAL_ICMS, Mov.ENTRADA_SAIDA, Mov.OBSERVACAO_NF, Mov.TOTAL_PRODUTOS, "
        "Cli.CONTA_CONTABIL from ACEM1401 Mov left join AUGC0301 Cli on Cli.CODIGO_CLIENTE = Mov.COD_CLI "
        "left join ACBC15PC Cta on Cta.PCCODIGO = case when trim(Cli.CONTA_CONTABIL) similar to '[0-9]{1,9}' then "
        "cast(trim(Cli.CONTA_CONTABIL) as integer) end and Cta.PACODIGO = ? left join AFVC0901 Op on Op.COD_OP = "
        "Mov.OPERACAO_DOC left join ACBC15PC CP on CP.PCCODIGO = Op.CTA_CONTABIL and CP.PACODIGO = ? where "
        "Op.TIPO_OP in ('1', '2', '3', '4', '6', '7', '8', '9', 'B', 'C') and Op.CTA_CONTABIL is not null and "
        "Mov.LOCAL_DOC = ? and Cta.PACODIGO = ? and CP.PACODIGO = ? and Mov.DATA >= ? and Mov.DATA <= ?");
    Preparado parcelas(m.st, att, tra,
                       "select lpad(cast(SEQUENCIA as varchar(10)), 2, '0') PARCELA, DATA_VENCIMENTO VENCIMENTO, "
                       "VALOR_DOCUMENTO VALOR from ACRC5001 where CODIGO_CLIENTE = ? and NUMERO_DOCUMENTO = ? "
                       "order by DATA_VENCIMENTO, SEQUENCIA");
    Preparado sequencia(m.st, att, tra, "select gen_id(GEN_LCSEQUENCIA, 1) from rdb$database");
    Preparado lancamento(m.st, att, tra, kInsert);
    // What earlier runs posted for the document, taken out in its unit.
    Preparado anteriores(m.st, att, tra,
                         "execute block (e smallint = ?, k varchar(20) = ?) as declare variable s integer; begin "
                         "for select LCSEQUENCIA from ACBM19LC where LCFATURAMENTO = :k and PACODIGO = :e "
                         "plan (ACBM19LC index (IX_ACBM19LC_FATURAMENTO)) into :s do "
                         "begin delete from ACBM19LCRE where LCCODIGO = :s and PACODIGO = :e; "
                         "delete from ACBM19LC where LCSEQUENCIA = :s; end end");
    Preparado abre(m.st, att, tra, "SAVEPOINT UOW_1"), fecha(m.st, att, tra, "RELEASE SAVEPOINT UOW_1");
    const Data inicio{dia(QDate(2024, 3, 1))}, fim{dia(QDate(2024, 3, 31))}, data{dia(QDate(2024, 3, 10))},
        hoje{dia(QDate::currentDate())};
    const int n = todas(pesquisa, tra, {1, 1, QByteArray("01"), 1, 1, inicio, fim});
    const Preparado::Valor nulo;
    for (int i = 1; i <= n; ++i) {
        const QByteArray documento = QByteArray::number(i).rightJustified(6, '0');
        todas(parcelas, tra, {QByteArray("C0001"), documento});
        const QByteArray historico = "Documento/Série: " + documento + "/1 Vencimentos:  Data: 10/04/2024 Valor: R$ "
                                     "50,00 Data: 10/05/2024 Valor: R$ " + QByteArray::number(50 + i) + ",00";
        const std::int64_t total = std::int64_t(100 + i) * 10000;
        const QByteArray chave = documento + "C00011 501  01";
        abre.run(tra, {});
        anteriores.run(tra, {1, chave});
        lancamento.run(tra, {sequencia.run(tra, {}), 36, 800, historico, std::int64_t(0), total, data, documento, 0,
                             0, 1, nulo, nulo, nulo, nulo, nulo, nulo, QByteArray("P"), QByteArray("CR"), hoje,
                             QByteArray("N"), nulo, nulo, nulo, nulo, chave});
        lancamento.run(tra, {sequencia.run(tra, {}), 9, 800, historico, total, std::int64_t(0), data, documento, 0, 0,
                             1, nulo, nulo, nulo, nulo, nulo, nulo, QByteArray("C"), QByteArray("CR"), hoje,
                             QByteArray("N"), nulo, nulo, nulo, nulo, chave});
        fecha.run(tra, {});
        tra->commitRetaining(&m.st);
    }
    return piso.segundos();
}

double pisoTitulos(db::Connection& conn)
{
    bench::Piso piso(conn);
    auto& m = piso.m;
    Firebird::ITransaction* tra = piso.tra;
    Firebird::IAttachment* att = piso.att;
    Preparado pesquisa(m.st, att, tra,
                       "select t.NUMERO_DOCUMENTO, t.SEQUENCIA_DOCUMENTO as SEQUENCIA, t.DATA_EMISSAO, t.VALOR_DCTO, "
                       "t.PGVALORORIGINAL, t.CODIGO_FORNECEDOR, t.PGLOCAL, t.DATA_VCTO, t.PCCODIGODEBITO, "
                       "t.PCCODIGOCREDITO from ACPC6001 t where exists (select 1 from ALFM40IC ic where ic.PGEMITENTE "
                       "= t.CODIGO_FORNECEDOR and ic.PGDOCUMENTO = t.NUMERO_DOCUMENTO and ic.PGLOCAL = t.PGLOCAL and "
                       "ic.PGSEQUENCIA = t.SEQUENCIA_DOCUMENTO) and coalesce(t.ICCODIGO, 0) = 0 and t.DATA_EMISSAO >= "
                       "? and t.DATA_EMISSAO <= ? and t.PGLOCAL = ? order by t.NUMERO_DOCUMENTO, t.SEQUENCIA_DOCUMENTO");
    const char* onde = " from ACPC6001 where PGLOCAL = ? and CODIGO_FORNECEDOR = ? and NUMERO_DOCUMENTO = ? and "
                       "SEQUENCIA_DOCUMENTO = ?";
    Preparado historico(m.st, att, tra, (QByteArray("select first 1 OBSERVACAO") + onde).constData());
    Preparado situacao(m.st, att, tra, (QByteArray("select first 1 SITUACAO") + onde).constData());
    Preparado verifica(m.st, att, tra,
                       "select first 1 LCSEQUENCIA from ACBM19LC where coalesce(LCEMITENTE, '') = ? and LCDOCUMENTO = "
                       "? and coalesce(LCLOCAL, '') = ? and LCHISTORICO = ? and LCVALORCREDITO = ? and "
                       "coalesce(PGSEQUENCIA, '') = ?");
    Preparado verificaDebito(m.st, att, tra,
                             "select first 1 LCSEQUENCIA from ACBM19LC where coalesce(LCEMITENTE, '') = ? and "
                             "LCDOCUMENTO = ? and coalesce(LCLOCAL, '') = ? and LCHISTORICO = ? and LCVALORDEBITO = ? "
                             "and coalesce(PGSEQUENCIA, '') = ?");
    Preparado restantes(m.st, att, tra,
                        "select coalesce(sum(ic.ICVALOR), 0) from ALFM40IC ic join ACPC6001 t on ic.PGEMITENTE = "
                        "t.CODIGO_FORNECEDOR and ic.PGDOCUMENTO = t.NUMERO_DOCUMENTO and ic.PGLOCAL = t.PGLOCAL and "
                        "ic.PGSEQUENCIA = t.SEQUENCIA_DOCUMENTO where ic.PGEMITENTE = ? and ic.PGDOCUMENTO = ? and "
                        "ic.PGLOCAL = ? and ic.PGSEQUENCIA = ? and coalesce(nullif(trim(ic.ICCONTABILIZAR), ''), 'N') "
                        "= 'N' and coalesce(t.SITUACAO, '') <> '*'");
    Preparado retencoes(m.st, att, tra,
                        "select ic.ICCODIGO, ic.ICVALOR, coalesce(nullif(trim(ic.ICCONTABILIZAR), ''), 'N'), "
                        "ic.IMCODIGO, im.IMDESCRICAO, im.FOCODIGO from ALFM40IC ic join ALFC30IM im on im.IMCODIGO = "
                        "ic.IMCODIGO where ic.PGEMITENTE = ? and ic.PGDOCUMENTO = ? and ic.PGLOCAL = ? and "
                        "ic.PGSEQUENCIA = ? order by ic.ICCODIGO");
    Preparado contaImposto(m.st, att, tra, "select first 1 FCTACTB from AUGC0501 where FCOD = ?");
    Preparado sequencia(m.st, att, tra, "select gen_id(GEN_LCSEQUENCIA, 1) from rdb$database");
    Preparado lancamento(m.st, att, tra, kInsert);
    Preparado abre(m.st, att, tra, "SAVEPOINT UOW_1"), fecha(m.st, att, tra, "RELEASE SAVEPOINT UOW_1");
    const Data inicio{dia(QDate(2024, 3, 1))}, fim{dia(QDate(2024, 3, 31))}, data{dia(QDate(2024, 3, 10))},
        hoje{dia(QDate::currentDate())};
    const int n = todas(pesquisa, tra, {inicio, fim, QByteArray("01")});
    const Preparado::Valor nulo;
    const QByteArray local("01"), fornecedor("F0001"), seq("01");
    for (int i = 1; i <= n; ++i) {
        const QByteArray numero = QByteArray::number(i).rightJustified(7, '0');
        historico.run(tra, {local, fornecedor, numero, seq});
        situacao.run(tra, {local, fornecedor, numero, seq});
        const QByteArray texto = "Título " + numero;
        const QByteArray imposto = "50 - IRRF  Vencimento: 10/04/2024";
        auto linha = [&](int conta, const QByteArray& h, std::int64_t debito, std::int64_t credito) {
            lancamento.run(tra, {sequencia.run(tra, {}), conta, 900, h, debito, credito, data, numero, 0, 0, 1, nulo,
                                 nulo, nulo, nulo, nulo, nulo, nulo, nulo, hoje, QByteArray("N"), local, fornecedor,
                                 seq, nulo});
        };
        abre.run(tra, {});
        if (verificaDebito.run(tra, {fornecedor, numero, local, texto, std::int64_t(10000000), seq}) == 0)
            linha(12, texto, 10000000, 0);
        restantes.run(tra, {fornecedor, numero, local, seq});
        todas(retencoes, tra, {fornecedor, numero, local, seq});
        contaImposto.run(tra, {QByteArray("F0009")});
        if (verifica.run(tra, {fornecedor, numero, local, imposto, std::int64_t(1500000), seq}) == 0)
            linha(24, imposto, 0, 1500000);
        if (verifica.run(tra, {fornecedor, numero, local, texto, std::int64_t(8500000), seq}) == 0)
            linha(21, texto, 0, 8500000);
        fecha.run(tra, {});
        tra->commitRetaining(&m.st);
    }
    return piso.segundos();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::ProgramaRodadas programa(argc, argv, QStringLiteral("bench_importacoes"),
                                    "the engine's own interface running the same statements, each prepared once, "
                                    "the same savepoints and commits; it decodes no row it fetches and shows no "
                                    "progress window");
    const int rodadas = programa.rodadas;
    auto& dm = programa.dm;
    dm->dDataProcessamento = QDate(2024, 3, 1);
    gerar(dm->Database1);
    Aceitar aceitar;
    monthly_routines::TfmCtbRotinaMensal* janela = &programa.Janela(aceitar);
    janela->ckSelDctos->setChecked(false);
    std::vector<double> nf, pf, nt, pt;
    auto conferir = [&](int lote, qint64 esperadas) {
        const qint64 n = dm->Database1.scalar(QStringLiteral("select count(*) from ACBM19LC where LCLOTE = %1").arg(lote)).asInt();
        if (n != esperadas) {
            std::fprintf(stderr, "lot %d: %lld rows, expected %lld\n", lote, n, esperadas);
            std::exit(1);
        }
    };
    try {
        for (int r = 0; r < rodadas; ++r) {
            const bool nossoPrimeiro = r % 2 == 0;
            for (int lado = 0; lado < 2; ++lado) {
                esvaziar(dm->Database1);
                const bool nosso = (lado == 0) == nossoPrimeiro;
                (nosso ? nf : pf).push_back(nosso ? nossoFaturamento(*janela) : pisoFaturamento(dm->Database1));
                conferir(800, 2 * Documentos);
                (nosso ? nt : pt).push_back(nosso ? nossosTitulos(*janela) : pisoTitulos(dm->Database1));
                conferir(900, 3 * Documentos);
            }
        }
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "%s\n", bench::textoDaFalha(e).constData());
        return 1;
    }
    std::printf("billing, %d documents: ours %.2f s, floor %.2f s, ratio %.2f\n", Documentos, mediana(nf), mediana(pf),
                mediana(nf) / mediana(pf));
    std::printf("titles, %d with a withholding: ours %.2f s, floor %.2f s, ratio %.2f\n", Documentos, mediana(nt),
                mediana(pt), mediana(nt) / mediana(pt));
    return 0;
}
