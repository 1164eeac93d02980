// Fiscal months drawn from seeds (tests/support/MesFiscalSorteado.h), each
// company and month held to the book by the test's own SQL: the registers'
// summaries and totals, the ICMS, IPI and PIS/COFINS assessments, the GIA file
// and its balance against the ICMS assessment, the SINTEGRA file's records.
// The seeds come from CTB_SEMENTES, else the fixed set below (.ci/run);
// scripts/sorteio runs any number of them by hand.
#include "ArquivosEntrega.h"
#include "FigurasDoMes.h"
#include "Invariantes.h"
#include "LFRelatoriosJanela.h"
#include "LayoutSintegra.h"
#include "MesFiscalSorteado.h"
#include "Sorteio.h"
#include "ValoresImpressos.h"

#include "uJanelasRelatoriosFiscais.h"
#include "uLFExportaGIA.h"
#include "uLFGeraSintegra.h"
#include "uLFGuiaEPP.h"
#include "uCtbRotinaMensal.h"
#include "uDataCtb.h"
#include "uLFSintegraRegistros.h"
#include "uArquivoTexto.h"
#include "uLFRelatoriosApuracao.h"
#include "uLFRelatoriosContexto.h"
#include "uTextos.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>

using namespace ctb;
using namespace ctb::test;

namespace {

// The invariants a drawn month breaks through faults open issues hold, each
// named by what in the month meets the fault: each goes when its issue lands.
std::vector<Conhecida> Conhecidas(const MesFiscalSorteado&) { return {}; }

using Figuras = std::map<QString, QStringList>;

QString sqlData(const QDate& d) { return QStringLiteral("'%1'").arg(d.toString(Qt::ISODate)); }

}  // namespace

class MesesSorteadosTest : public JanelaRelatoriosTest<FrameTest>, public ::testing::WithParamInterface<std::uint64_t> {
protected:
    void SetUp() override
    {
        JanelaRelatoriosTest<FrameTest>::SetUp();
        if (IsSkipped())
            return;
        data();
        fiscal_reports::RegistrarJanelasRelatoriosFiscais();
        fiscal_assessment::RegistrarRelatoriosApuracao();
        ug::DefinirMostrarArquivo([](const QString&) {});
    }
    void TearDown() override
    {
        if (fiscal_books::fmLFSintegra64)
            fiscal_books::fmLFSintegra64->Close();
        delete frame::dmRelCTB;
        ug::DefinirMostrarArquivo(nullptr);
        JanelaRelatoriosTest<FrameTest>::TearDown();
    }

    // ---- What the book holds, by the test's own SQL

    // The active company's lines that count in a month, each on the day a
    // register dates it (an exit by its document, anything else by its entry),
    // with their document `D` and operation `O` (its item's, when it has one) joined.
    QString linhas(int empresa, int mes) const
    {
        const QString de = sqlData(MesFiscalSorteado::Inicio(mes)), ate = sqlData(MesFiscalSorteado::Fim(mes).addDays(1));
        return QStringLiteral(
                   "from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
                   "left join AFVC0901 O on O.COD_OP = coalesce(nullif(L.OFCODIGOITEM, ''), L.OPERACAO) where L.IAUX2 = %1 "
                   "and coalesce(L.FMCANCELADO, 'N') <> 'S' and coalesce(L.TIPO_MOVIMENTO_ESC, '') <> 'C' "
                   "and coalesce(D.FMNFCANCELADO, 'N') <> 'S' and coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') <> '04' "
                   "and ((L.TIPO_MOVIMENTO_ESC = 'S' and L.DATA_DOC_FIS >= %2 and L.DATA_DOC_FIS < %3) or "
                   "(L.TIPO_MOVIMENTO_ESC is distinct from 'S' and L.DATA_MOV_ENT >= %2 and L.DATA_MOV_ENT < %3))")
            .arg(empresa)
            .arg(de, ate);
    }
    // Entries and exits by the CFOP's group, as every register sorts them.
    static QString entradas() { return QStringLiteral("substring(L.CODIGO_FISCAL from 2 for 1) in ('1', '2', '3')"); }
    static QString saidas() { return QStringLiteral("substring(L.CODIGO_FISCAL from 2 for 1) in ('5', '6', '7')"); }
    // What the ICMS and IPI statements declare: no service (a service operation
    // or a line of the ISSQN window) and no operation outside both taxes.
    static QString icmsIpi()
    {
        return QStringLiteral("coalesce(O.SERVICO, '') <> 'S' and coalesce(L.AUX1, '') <> 'ISS' and "
                              "(coalesce(O.OFENQUADRAICMS, '') <> 'N' or coalesce(O.OFENQUADRAIPI, '') <> 'N')");
    }

    // The lines' `colunas` by `chave`, each row to the cent, then summed.
    Figuras figuras(const QString& chave, const QStringList& colunas, const QString& de)
    {
        return figurasDoLivro(dm->Database1, chave, colunas, de);
    }
    Currency figura(const QString& coluna, const QString& de)
    {
        return scalar("select coalesce(sum(trunc(L." + coluna + ", 2)), 0) " + de).asCurrency();
    }

    // ---- What the statements show

    // A report of the month, searched through the window with the options at
    // those positions ticked; its lines, blanks collapsed; messages collected.
    QStringList relatorio(int mes, const QString& chave, std::initializer_list<int> opcoes = {})
    {
        selecionar(chave);
        for (int i = 0; i < fm().cklsOpcoesRel->count(); ++i)
            fm().cklsOpcoesRel->setChecked(i, std::find(opcoes.begin(), opcoes.end(), i) != opcoes.end());
        fm().deDataDe->setDate(MesFiscalSorteado::Inicio(mes));
        fm().deDataAte->setDate(MesFiscalSorteado::Fim(mes));
        driver.collectMessages(&mensagens);
        fm().btPesquisar->click();
        driver.collectMessages(nullptr);
        QStringList out;
        for (const QString& l : linhasDe(fm().cdsVertical))
            out << l.simplified();
        return out;
    }
    static QStringList valores(const QStringList& linhas, const QString& rotulo)
    {
        for (const QString& l : linhas)
            if (l.startsWith(rotulo))
                return valoresImpressos(l);
        return {QStringLiteral("(sem a linha \"%1\")").arg(rotulo)};
    }
    // A summary's subtotals ("CFOP: 05102 …", "UF: SC …"): their first `n` amounts
    // by key, a key's runs added up (a run closes where the key or its
    // difference mark "*" changes).
    static Figuras subtotais(const QStringList& linhas, const QString& rotulo, int n)
    {
        std::map<QString, std::vector<Currency>> somas;
        for (const QString& l : linhas)
            if (l.startsWith(rotulo)) {
                // A summary over nothing prints one line of zeros without a key.
                const QString chave = l.mid(rotulo.size()).section(' ', 0, 0).remove('*');
                const QStringList v = valoresImpressos(l).mid(0, n);
                if (v.contains(chave) && v.join(' ').remove("0,00").trimmed().isEmpty())
                    continue;
                std::vector<Currency>& soma = somas[chave];
                soma.resize(std::size_t(v.size()));
                for (int i = 0; i < v.size(); ++i)
                    soma[std::size_t(i)] += dinheiro(v[i]);
            }
        Figuras out;
        for (const auto& [chave, soma] : somas)
            for (const Currency& c : soma)
                out[chave] << textoValor(c);
        return out;
    }
    // An ICMS/IPI register's detail: each document's accounting value, added up
    // over the rows that print one (the value stands before the row's CFOP; a
    // cancelled or denied document prints its mark instead).
    static Figuras detalhe(const QStringList& linhas)
    {
        static const QRegularExpression numero(QStringLiteral("^\\d{6}$")), cfop(QStringLiteral("^0[1-7]\\d{3}$")),
            valor(QStringLiteral("^-?[\\d.]+,\\d{2}$"));
        std::map<QString, Currency> somas;
        for (const QString& l : linhas) {
            if (!l.contains(QLatin1String(" ICMS: ")))
                continue;
            const QStringList t = l.split(' ');
            QString documento;
            for (int i = 0; i < t.size(); ++i) {
                if (documento.isEmpty() && numero.match(t[i]).hasMatch())
                    documento = t[i];
                else if (!documento.isEmpty() && cfop.match(t[i]).hasMatch() && valor.match(t[i - 1]).hasMatch()) {
                    somas[documento] += dinheiro(t[i - 1]);
                    break;
                }
            }
        }
        Figuras out;
        for (const auto& [documento, soma] : somas)
            out[documento] = {textoValor(soma)};
        return out;
    }
    // The summary by nature's headings ("00501 - Operação 00501 10.026,28 …"):
    // the first three amounts by operation; a line without one has no heading.
    static Figuras porOperacao(const QStringList& linhas)
    {
        static const QRegularExpression titulo(QStringLiteral("^(\\S+) - "));
        Figuras out;
        for (const QString& l : linhas)
            if (const QRegularExpressionMatch m = titulo.match(l); m.hasMatch() && !l.startsWith(QLatin1String("CFOP")))
                out[m.captured(1)] = valoresImpressos(l).mid(0, 3);
        return out;
    }

    // ---- The invariants of one company and month

    void registrosIcmsIpi(Invariantes& inv, int empresa, int mes)
    {
        const QString base = linhas(empresa, mes) + " and " + icmsIpi() + " and ";
        const QString sai = base + saidas(), ent = base + entradas();
        const QStringList livroSaidas = relatorio(mes, "Livros > Saída > ICMS/IPI", {0});
        const QStringList livroEntradas = relatorio(mes, "Livros > Entrada > ICMS/IPI", {0});
        for (const auto& [nome, livro, de] :
             {std::tuple{"saídas", &livroSaidas, sai}, std::tuple{"entradas", &livroEntradas, ent}}) {
            inv.conferir(QStringLiteral("Livro de %1 ICMS/IPI, detalhe por documento").arg(nome), detalhe(*livro),
                         figuras("trim(L.NUMERO_DOCUMENTO)", {"VALOR_CONTABIL"}, de));
            inv.conferir(QStringLiteral("Livro de %1 ICMS/IPI, resumo por natureza").arg(nome), porOperacao(*livro),
                         figuras("O.COD_OP", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS"}, de + " and O.COD_OP is not null"));
            inv.conferir(QStringLiteral("Livro de %1 ICMS/IPI, resumo por CFOP").arg(nome), subtotais(*livro, "CFOP: ", 3),
                         figuras("L.CODIGO_FISCAL", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS"}, de));
            inv.conferir(QStringLiteral("Livro de %1 ICMS/IPI, resumo por UF").arg(nome), subtotais(*livro, "UF: ", 3),
                         figuras("L.ESTADO", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS"}, de));
        }
        inv.conferir(QStringLiteral("Livro de saídas ICMS/IPI, Total ICMS"), valores(livroSaidas, "Total ICMS R$"),
                     QStringList{textoValor(figura("BASE_CALCULO", sai)), textoValor(figura("VL_ICMS", sai)),
                                 textoValor(figura("VL_ISENTO", sai)), textoValor(figura("VL_OUTRAS", sai))});
        for (const auto& [rotulo, coluna] :
             {std::pair{"Geral R$", "VALOR_CONTABIL"}, {"Total ICMS: 1 R$", "VL_ICMS"}, {"Total ICMS: 2 R$", "VL_ISENTO"},
              {"Total ICMS: 3 R$", "VL_OUTRAS"}, {"Total IPI: 1 R$", "VALOR_IPI"}, {"Total IPI: 2 R$", "ISENTO_IPI"},
              {"Total IPI: 3 R$", "OUTRAS_IPI"}})
            inv.conferir(QStringLiteral("Livro de entradas ICMS/IPI, %1").arg(rotulo),
                         valores(livroEntradas, rotulo).mid(0, 1), QStringList{textoValor(figura(coluna, ent))});
    }

    // The ICMS and IPI assessments; the ICMS one's credits and debits, returned for the GIA.
    std::pair<Currency, Currency> apuracoesIcmsIpi(Invariantes& inv, int empresa, int mes)
    {
        const QString base = linhas(empresa, mes) + " and " + icmsIpi() + " and ";
        std::pair<Currency, Currency> icms;
        for (const auto& [chave, coluna] : {std::pair{"Apuração > ICMS", "VL_ICMS"}, {"Apuração > IPI", "VALOR_IPI"}}) {
            const QStringList apuracao = relatorio(mes, chave);
            const Currency credito = figura(coluna, base + entradas()), debito = figura(coluna, base + saidas());
            inv.conferir(QStringLiteral("%1, créditos").arg(chave), valores(apuracao, "Créditos Por Entradas:").mid(0, 1),
                         QStringList{textoValor(credito)});
            inv.conferir(QStringLiteral("%1, débitos").arg(chave), valores(apuracao, "Débitos Por Saídas:").mid(0, 1),
                         QStringList{textoValor(debito)});
            if (QString(coluna) == u"VL_ICMS")
                icms = {credito, debito};
        }
        return icms;
    }

    // The GIA file of the month: by CFOP, the lines that count (accounting
    // value, base, ICMS, exempt) as the ICMS registers declare them, and its
    // header's credits and debits those of the ICMS assessment.
    void gia(Invariantes& inv, int empresa, int mes, const std::pair<Currency, Currency>& icms)
    {
        const QDate hoje = MesFiscalSorteado::Fim(mes).addDays(5);
        const QString arquivo = fiscal_reports::ArquivoGIA(hoje);
        QFile::remove(arquivo);
        driver.expectQuestion("GIA para Retificação?", "Não");
        driver.expectForm("fmSelecionaData", [&](ui::Form& f) {
            f.findChild<ui::DateEdit*>("deData")->setDate(hoje);
            f.findChild<ui::Button*>("btOK")->click();
        });
        fiscal_reports::ContextoRelatorio ctx;
        ctx.relatorio = "Apuração > GIA";
        ctx.serieCupom = "RZ";
        driver.collectMessages(&mensagens);
        fiscal_reports::ExportarDadosGIA(ctx, {MesFiscalSorteado::Inicio(mes), MesFiscalSorteado::Fim(mes)}, hoje);
        driver.collectMessages(nullptr);
        driver.verify();
        const QStringList linhasGia = linhasCrLf(lerArquivo(arquivo));
        if (linhasGia.isEmpty()) {
            inv.quebrar("GIA: arquivo não gerado", mensagens.join(" | ").toStdString());
            return;
        }
        Figuras daGia;
        for (const QString& l : linhasGia)
            if (posicoes(l, 31, 33) == "X01" || posicoes(l, 31, 33) == "X05")
                for (int i = 0; i < 4; ++i)
                    daGia[posicoes(l, 37, 40)] << textoValor(
                        Currency::fromRaw(posicoes(l, 41 + 13 * i, 53 + 13 * i).toLongLong() * 100));
        const QString base = linhas(empresa, mes) + " and " + icmsIpi();
        inv.conferir(QStringLiteral("GIA, linhas por CFOP"), daGia,
                     figuras("substring(L.CODIGO_FISCAL from 2 for 4)",
                             {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO"}, base));
        const auto cents = [](const QString& campo) { return Currency::fromRaw(campo.toLongLong() * 100); };
        inv.conferir(QStringLiteral("GIA, créditos contra a apuração de ICMS"), cents(posicoes(linhasGia[0], 44, 58)),
                     icms.first);
        inv.conferir(QStringLiteral("GIA, débitos contra a apuração de ICMS"), cents(posicoes(linhasGia[0], 149, 163)),
                     icms.second);
        if (icms.second >= icms.first)
            inv.conferir(QStringLiteral("GIA, saldo devedor contra a apuração de ICMS"),
                         cents(posicoes(linhasGia[0], 330, 344)), icms.second - icms.first);
    }

    // The SINTEGRA file of the month, through its window: its layout, and the
    // records 50, 51, 54 and 70 against the book.
    void sintegra(Invariantes& inv, int empresa, int mes)
    {
        ::CriaJanelaCtb("fmLFSintegra64");
        fiscal_books::TfmLFSintegra64& w = Aberta(fiscal_books::fmLFSintegra64);
        w.mdDataInicial->setDate(MesFiscalSorteado::Inicio(mes));
        w.mdDataFinal->setDate(MesFiscalSorteado::Fim(mes));
        w.ckReg70->setChecked(true);
        // The state's own records 88 stop the file when exits fall short of entries.
        w.ckRegPE->setChecked(false);
        const QString caminho = fiscal_books::CaminhoArquivoSintegra();
        QFile::remove(caminho);
        // An item without its product cannot be declared in records 54: the file
        // is refused naming exactly the documents that hold one, and made again
        // without records 54 and 75, as the refusal says.
        const QStringList semProduto = documentosComItemSemProduto(empresa, mes);
        if (!semProduto.isEmpty()) {
            driver.expectError(" sem código de produto: sem ele não há registros 54 e 75.");
            w.btnExpTXT->click();
            driver.verify();
            const QString recusa = driver.seen().empty() ? QString() : driver.seen().back().shown.text;
            QStringList nomeados;
            static const QRegularExpression documento(QStringLiteral("do documento (\\d+)"));
            for (auto m = documento.globalMatch(recusa); m.hasNext();)
                nomeados << m.next().captured(1);
            nomeados.removeDuplicates();
            inv.conferir(QStringLiteral("SINTEGRA, documentos com item sem produto nomeados"), ordenadas(nomeados),
                         semProduto);
            w.ckReg54e75->setChecked(false);
        }
        const int antes = int(mensagens.size());
        driver.collectMessages(&mensagens);
        w.btnExpTXT->click();
        driver.collectMessages(nullptr);
        w.Close();
        const QStringList ditas = mensagens.mid(antes);
        if (!std::any_of(ditas.begin(), ditas.end(),
                         [](const QString& m) { return m.startsWith("Arquivo de exportação gerado com sucesso"); })) {
            inv.quebrar("SINTEGRA: arquivo não gerado", ditas.join(" | ").toStdString());
            return;
        }
        QFile f(caminho);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        inv.conferir(QStringLiteral("SINTEGRA, leiaute"), VerificaLayoutSintegra(bytes), QStringList());
        QStringList linhasArquivo;
        for (const QByteArray& l : bytes.split('\n'))
            if (!l.isEmpty())
                linhasArquivo << QString::fromLatin1(l.chopped(1));
        const auto doTipo = [&](const char* tipo) {
            QStringList out;
            for (const QString& l : linhasArquivo)
                if (l.startsWith(QLatin1String(tipo)))
                    out << l;
            return out;
        };
        // Record 90: the count of each record type but its own and the heading's,
        // then of the file's lines ("99").
        Figuras contados, noRegistro90;
        for (const QString& l : linhasArquivo)
            if (!QStringList{"10", "11", "90"}.contains(l.left(2)))
                contados[l.left(2)] = {QString::number(contados[l.left(2)].value(0).toInt() + 1)};
        contados[QStringLiteral("99")] = {QString::number(linhasArquivo.size())};
        for (const QString& l : doTipo("90"))
            for (int p = 30; p + 10 <= 125 && !l.mid(p, 2).trimmed().isEmpty(); p += 10)
                noRegistro90[l.mid(p, 2)] << QString::number(l.mid(p + 2, 8).toInt());
        inv.conferir(QStringLiteral("SINTEGRA, registro 90"), noRegistro90, contados);
        inv.conferir(QStringLiteral("SINTEGRA, registros 50"),
                     campos(doTipo("50"), 46, 52, {{122, 125}, {57, 69}, {70, 82}, {83, 95}, {96, 108}, {109, 121}}),
                     declarados(empresa, mes, ", L.ALIQ_ICMS",
                                {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, false));
        inv.conferir(QStringLiteral("SINTEGRA, registros 51"), campos(doTipo("51"), 44, 50, {{54, 66}, {67, 79}, {80, 92}, {93, 105}}),
                     declarados(empresa, mes, QString(), {"VALOR_CONTABIL", "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI"}, false,
                                " having sum(trunc(L.BASE_CALCULO_IPI, 2)) > 0"));
        inv.conferir(QStringLiteral("SINTEGRA, registros 70"),
                     campos(doTipo("70"), 46, 52, {{56, 68}, {69, 82}, {83, 96}, {97, 110}, {111, 124}}),
                     declarados(empresa, mes, QString(),
                                {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, true));
        if (!semProduto.isEmpty())
            return;
        QStringList r54;
        for (const QString& l : doTipo("54")) {
            QStringList c{posicoes(l, 22, 27)};
            for (const auto& [de, ate] : {std::pair{63, 74}, {75, 86}, {87, 98}, {99, 110}, {111, 122}})
                c << centavos(posicoes(l, de, ate).toLongLong());
            r54 << c.join(' ');
        }
        inv.conferir(QStringLiteral("SINTEGRA, registros 54"), ordenadas(r54), itensDeclarados(empresa, mes));
    }

    static QString centavos(qint64 c) { return QString::number(c); }
    static QString centavos(Currency v) { return QString::number(v.trunc2().raw() / 100); }
    static QStringList ordenadas(QStringList l)
    {
        l.sort();
        return l;
    }
    // A record's number, CFOP and the fields at the positions given, each amount in cents.
    static QStringList campos(const QStringList& linhas, int numero, int cfop, const std::vector<std::pair<int, int>>& valores)
    {
        QStringList out;
        for (const QString& l : linhas) {
            QStringList c = {posicoes(l, numero, numero + 5), posicoes(l, cfop, cfop + 3)};
            for (const auto& [de, ate] : valores)
                c << centavos(posicoes(l, de, ate).toLongLong());
            out << c.join(' ');
        }
        return ordenadas(out);
    }
    // The lines the file declares by document, CFOP and `agrupar`: the company's,
    // dated in the month by their document, neither they nor their document
    // cancelled (a denied one declared without amounts), no service line, of the
    // transport model or of the others but coupons and NFC-e.
    QStringList declarados(int empresa, int mes, const QString& agrupar, const QStringList& somas, bool transporte,
                           const QString& ter = QString())
    {
        QString sql = "select lpad(trim(coalesce(D.MEDOCUMENTO, L.NUMERO_DOCUMENTO)), 6, '0'), "
                      "substring(L.CODIGO_FISCAL from 2 for 4)" + agrupar;
        for (const QString& s : somas)
            sql += ", sum(iif(coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') = '04', 0, trunc(L." + s + ", 2)))";
        sql += QStringLiteral(" from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO where L.IAUX2 = %1 "
                              "and coalesce(L.AUX1, '') <> 'ISS' and coalesce(L.FMCANCELADO, 'N') <> 'S' "
                              "and coalesce(D.FMNFCANCELADO, 'N') <> 'S' and L.TIPO_MOVIMENTO_ESC in ('E', 'S') "
                              "and %2 between %3 and %4 and coalesce(D.FMNFMODELO, L.FMMODELO) ")
                   .arg(empresa)
                   .arg(diaDeclarado(), sqlData(MesFiscalSorteado::Inicio(mes)), sqlData(MesFiscalSorteado::Fim(mes)));
        sql += transporte ? "= '57'" : "not in ('57', '2D', '65')";
        sql += " group by 1, 2" + QString(agrupar.isEmpty() ? "" : ", 3") + ter;
        db::Statement s(dm->Database1, sql);
        s.execute();
        QStringList out;
        const int chaves = agrupar.isEmpty() ? 2 : 3;
        while (s.fetch()) {
            QStringList c = {s.value(0).asString(), s.value(1).asString()};
            if (chaves == 3)
                c << centavos(s.value(2).asCurrency());
            for (int i = 0; i < somas.size(); ++i)
                c << centavos(s.value(chaves + i).asCurrency());
            out << c.join(' ');
        }
        return ordenadas(out);
    }
    // A document's day in the declarations: an exit's issue, anything else's entry.
    static QString diaDeclarado()
    {
        return QStringLiteral(
            "cast(case when D.FMNFCODIGO is null then case when L.TIPO_MOVIMENTO_ESC = 'S' then L.DATA_DOC_FIS else "
            "L.DATA_MOV_ENT end when D.FMNFINDOPERACAO = 'S' then D.FMNFDATADOCUMENTO else D.FMNFDATAMOVIMENTO end as date)");
    }
    // The items `I` of the documents `D` records 54 declare: of models 01, 04 and
    // 55, neither cancelled nor denied, with a line the file declares in the month.
    static QString itensDe54(int empresa, int mes)
    {
        return QStringLiteral(
                   "from ALFM20IT I join ALFM20NF D on D.FMNFCODIGO = I.FMNFCODIGO where coalesce(D.FMNFCANCELADO, "
                   "'N') <> 'S' and coalesce(D.FMNFCODSITUACAO, '') <> '04' and D.FMNFMODELO in ('01', '04', '55') "
                   "and exists (select 1 from ALFM2001 L where L.FMNFCODIGO = D.FMNFCODIGO and L.IAUX2 = %1 "
                   "and coalesce(L.AUX1, '') <> 'ISS' and coalesce(L.FMCANCELADO, 'N') <> 'S' and %2 between %3 and %4)")
            .arg(empresa)
            .arg(diaDeclarado(), sqlData(MesFiscalSorteado::Inicio(mes)), sqlData(MesFiscalSorteado::Fim(mes)));
    }
    // The documents of records 54 with an item that names no product.
    QStringList documentosComItemSemProduto(int empresa, int mes)
    {
        db::Statement s(dm->Database1, "select distinct lpad(trim(D.MEDOCUMENTO), 6, '0') " + itensDe54(empresa, mes) +
                                           " and coalesce(trim(I.PRCODIGO), '') = ''");
        s.execute();
        QStringList out;
        while (s.fetch())
            out << s.value(0).asString();
        return ordenadas(out);
    }
    // Records 54: the items of the documents declared, each amount in cents.
    QStringList itensDeclarados(int empresa, int mes)
    {
        db::Statement s(dm->Database1,
                        "select lpad(trim(D.MEDOCUMENTO), 6, '0'), trunc(I.FMITVALORMERCADORIAS, 2) + "
                        "trunc(I.FMITVALORSERVICOS, 2), trunc(I.FMITVALORDESCONTO, 2), trunc(I.FMITICMSBASE, 2), "
                        "trunc(I.FMITICMSSTBASE, 2), trunc(I.FMITIPIVALOR, 2) " +
                            itensDe54(empresa, mes));
        s.execute();
        QStringList out;
        while (s.fetch()) {
            QStringList c{s.value(0).asString()};
            for (int i = 1; i < 6; ++i)
                c << centavos(s.value(i).asCurrency());
            out << c.join(' ');
        }
        return ordenadas(out);
    }

    // The PIS/COFINS assessment and registers: every line that counts, by the
    // CFOP's group (one without PIS/COFINS adds its accounting value alone).
    void pisCofins(Invariantes& inv, int empresa, int mes)
    {
        const QString base = linhas(empresa, mes) + " and ";
        const QStringList apuracao = relatorio(mes, "Apuração > PIS/COFINS");
        for (const auto& [rotulo, lado] :
             {std::pair{"Créditos Por Entradas:", entradas()}, std::pair{"Débitos Por Saídas:", saidas()}})
            inv.conferir(QStringLiteral("Apuração > PIS/COFINS, %1").arg(rotulo), valores(apuracao, rotulo).mid(0, 2),
                         QStringList{textoValor(figura("FMPISVLR", base + lado)),
                                     textoValor(figura("FMCOFINSVLR", base + lado))});
        // The deductions: the returns the entries' register counts, and the
        // sales' IPI, ICMS ST and ICMS the ICMS and IPI statements count. Their
        // option stands after the SPED box's own when that box is ticked.
        const QStringList deducoes =
            relatorio(mes, "Apuração > PIS/COFINS", {fm().ckGravarSaldosTranspSPED->isChecked() ? 3 : 2});
        const Currency devolucoes = figura("VALOR_CONTABIL", base + entradas() + " and O.TIPO_OP = 'D'");
        const QString vendas = base + saidas() + " and O.TIPO_OP in ('1', '2', '4', '7', '8')";
        const QString impostos = vendas + " and " + icmsIpi();
        Figuras mostradas, esperadas;
        for (const auto& [rotulo, valor] :
             {std::pair{"(-) Devoluções", devolucoes},
              {"(-) ICMS Sobre Vendas", figura("VL_ICMS", impostos)},
              {"(=) Base PIS/COFINS com Deduções",
               figura("VALOR_CONTABIL", vendas) - figura("VALOR_IPI", impostos) -
                   figura("RICMS_SUBSTITUICAO", impostos) - figura("VL_ICMS", impostos) - devolucoes}}) {
            mostradas[rotulo] = valores(deducoes, rotulo).mid(0, 1);
            esperadas[rotulo] = {textoValor(valor)};
        }
        inv.conferir(QStringLiteral("Apuração > PIS/COFINS, deduções"), mostradas, esperadas);
        const QStringList colunas = {"VALOR_CONTABIL", "FMPISBC", "FMPISVLR", "FMCOFINSBC", "FMCOFINSVLR"};
        for (const bool entrada : {true, false}) {
            const QString chave = entrada ? "Livros > Entrada > PIS/COFINS" : "Livros > Saída > PIS/COFINS";
            const QString de = base + (entrada ? entradas() : saidas());
            const QStringList livro = relatorio(mes, chave);
            inv.conferir(chave + ", resumo por CFOP", subtotais(livro, "CFOP: ", 5), figuras("L.CODIGO_FISCAL", colunas, de));
        }
    }

    // The ISSQN registers: base, tax debited and tax withheld (by the line's
    // operation) of the "ISS" lines that count: a book document's service items,
    // a line without one whole (a conversion's ICMS columns, else the ISSQN
    // window's OUTRAS_IPI and VALOR_IPI).
    void issqn(Invariantes& inv, int empresa, int mes)
    {
        const QString itens = QStringLiteral("(select sum(trunc(I.%1, 2)) from ALFM20IT I where I.FMNFCODIGO = "
                                             "D.FMNFCODIGO and I.FMAGRUPA = L.FMAGRUPA and I.FMITVALORSERVICOS > 0)");
        const QString daLinha = QStringLiteral("iif(D.FMNFCODIGO is null, trunc(coalesce(nullif(L.%1, 0), L.%2, 0), 2), %3)");
        const QString base = daLinha.arg("BASE_CALCULO", "OUTRAS_IPI", itens.arg("FMITBASEISSQN"));
        const QString iss = daLinha.arg("VL_ICMS", "VALOR_IPI", itens.arg("FMITVALORISSQN"));
        for (const auto& [chave, lado] :
             {std::pair{"Livros > Saída > ISSQN", saidas()}, std::pair{"Livros > Entrada > ISSQN", entradas()}}) {
            db::Statement s(dm->Database1, "select coalesce(sum(" + base + "), 0), coalesce(sum(iif(O.OFCALCISSQN = 'S', 0, " +
                                               iss + ")), 0), coalesce(sum(iif(O.OFCALCISSQN = 'S', " + iss + ", 0)), 0) " +
                                               linhas(empresa, mes) + " and L.AUX1 = 'ISS' and " + lado);
            s.execute();
            s.fetch();
            inv.conferir(QStringLiteral("%1, Total ISSQN").arg(chave), valores(relatorio(mes, chave), "Total ISSQN R$"),
                         QStringList{textoValor(s.value(0).asCurrency()), textoValor(s.value(1).asCurrency()),
                                     textoValor(s.value(2).asCurrency())});
        }
    }

    // IR and CSLL: the exits' tax on the book's items of the lines that count;
    // the documents converted in the classic or per-CFOP mode with that tax on
    // their invoice, whose lines keep none, named before the statement prints,
    // exactly those the draw made.
    void irCsll(Invariantes& inv, const MesFiscalSorteado& sorteio, int empresa, int mes)
    {
        const bool porItem = sorteio.modos.at({empresa, mes}) == u"O";
        for (const auto& [chave, imposto, coluna] :
             {std::tuple{"Apuração > IR", "IR", "FMITIRVALOR"}, std::tuple{"Apuração > CSLL", "CSLL", "FMITCSLLVALOR"}}) {
            const int antes = int(mensagens.size());
            const QStringList r = relatorio(mes, chave);
            QStringList nomeados, esperados;
            const QRegularExpression aviso(QStringLiteral("documento\\(s\\) do período com %1 não estão neste "
                                                          "relatório: (.*)\\. O livro fiscal").arg(imposto));
            for (const QString& m : mensagens.mid(antes))
                if (const QRegularExpressionMatch a = aviso.match(m); a.hasMatch())
                    for (const QString& d : a.captured(1).split(QStringLiteral("; ")))
                        nomeados << d.section(' ', 0, 0);
            for (const DocumentoSorteado& d : sorteio.documentos)
                if (d.empresa == empresa && d.mes == mes && d.via == ViaSorteada::Convertida &&
                    d.situacao == SituacaoSorteada::Normal && !porItem &&
                    std::any_of(d.itens.begin(), d.itens.end(), [&](const ItemSorteado& i) {
                        return (QString(imposto) == u"IR" ? i.ir : i.csll).sign() != 0;
                    }))
                    esperados << d.numero;
            nomeados.removeDuplicates();
            esperados.removeDuplicates();
            inv.conferir(QStringLiteral("%1, documentos sem os itens nomeados").arg(chave), ordenadas(nomeados),
                         ordenadas(esperados));
            const Currency itens =
                scalar("select coalesce(sum(trunc(I." + QString(coluna) + ", 2)), 0) from ALFM20IT I where "
                       "substring(I.FMITCFOP from 2 for 1) in ('5', '6', '7') and exists (select 1 " + linhas(empresa, mes) +
                       " and D.FMNFCODIGO = I.FMNFCODIGO and L.FMAGRUPA = I.FMAGRUPA)")
                    .asCurrency();
            inv.conferir(QStringLiteral("%1, TOTAIS das saídas").arg(chave), valoresDaLinha(r, "TOTAIS", 1).mid(2, 1),
                         QStringList{textoValor(itens)});
        }
    }

    // The EPP guide of the month, calculated in its window and not saved: its
    // entries and exits with and without ICMS and their ICMS, the lines that
    // count by their document's date and movement (services out, as in every
    // ICMS statement).
    void guiaEPP(Invariantes& inv, int empresa, int mes)
    {
        ::ShowJanelaCtb("fmLFGuiaEPP");
        fiscal_books::TfmLFGuiaEPP& f = Aberta(fiscal_books::fmLFGuiaEPP);
        db::Query& guia = frame::dmCtb->quLFGuiaEPP;
        f.bbNovo->click();
        guia.fieldByName("EGPERIODO").setText(MesFiscalSorteado::Inicio(mes).toString("MM/yy"));
        driver.expectQuestion("Tem certeza de que deseja efetuar o cálculo?", "Sim");
        driver.collectMessages(&mensagens);
        f.bbCalcular->click();
        driver.collectMessages(nullptr);
        driver.verify();
        const QString de = QStringLiteral(
                               "from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO left join AFVC0901 O "
                               "on O.COD_OP = L.OPERACAO where L.IAUX2 = %1 and L.DATA_DOC_FIS >= %2 and L.DATA_DOC_FIS < %3 "
                               "and coalesce(L.FMCANCELADO, 'N') <> 'S' and coalesce(D.FMNFCANCELADO, 'N') <> 'S' "
                               "and coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') <> '04' and ")
                               .arg(empresa)
                               .arg(sqlData(MesFiscalSorteado::Inicio(mes)), sqlData(MesFiscalSorteado::Fim(mes).addDays(1))) +
                           icmsIpi() + " and L.TIPO_MOVIMENTO_ESC = ";
        Figuras mostradas, esperadas;
        for (const auto& [campo, coluna, movimento] :
             {std::tuple{"EGENTRADASSEMICMS", "VL_OUTRAS", "'E'"}, {"EGENTRADASCOMICMS", "BASE_CALCULO", "'E'"},
              {"EGCREDITOPORENTRADA", "VL_ICMS", "'E'"}, {"EGSAIDASSEMICMS", "VL_OUTRAS", "'S'"},
              {"EGSAIDASCOMICMS", "BASE_CALCULO", "'S'"}, {"EGDEBITOSAIDA", "VL_ICMS", "'S'"}}) {
            mostradas[campo] = {textoValor(guia.fieldByName(campo).asCurrency())};
            esperadas[campo] = {textoValor(figura(coluna, de + movimento))};
        }
        inv.conferir(QStringLiteral("Guia EPP"), mostradas, esperadas);
        if (guia.state() != db::DataSetState::Browse)
            guia.cancel();
        f.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The ledger after "Livro Fiscal" over the month (products and services, both
    // movements, the accounts of the registers): each line that counts and carries
    // its accounting code is a pair of its value in cents, an exit's between its
    // customer's account and its own, an entry's between its own and its
    // supplier's; a line whose accounts the chart lacks is asked about ("Sim") and
    // not posted; a line without its code is named, with no other.
    void livroFiscal(Invariantes& inv, int empresa, int mes)
    {
        const int lote = 700 + mes;
        const QString selecao =
            QStringLiteral("from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
                           "left join AUGC0301 C on C.CODIGO_CLIENTE = L.EMITENTE "
                           "left join AUGC0501 F on F.FCOD = L.EMITENTE where L.IAUX2 = %1 and L.FILIAL = '%2' "
                           "and coalesce(L.FMCANCELADO, 'N') <> 'S' and coalesce(L.TIPO_MOVIMENTO_ESC, '') <> 'C' "
                           "and coalesce(D.FMNFCANCELADO, 'N') <> 'S' and coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') <> '04' "
                           "and case when L.TIPO_MOVIMENTO_ESC = 'S' then L.DATA_DOC_FIS else L.DATA_MOV_ENT end "
                           "between %3 and %4")
                .arg(empresa)
                .arg(MesFiscalSorteado::Filial(empresa), sqlData(MesFiscalSorteado::Inicio(mes)),
                     QStringLiteral("'%1 23:59:59'").arg(MesFiscalSorteado::Fim(mes).toString(Qt::ISODate)));
        // Each posted line's debit and credit accounts: 0 where the partner has none.
        const QString noPlano = QStringLiteral("exists (select 1 from ACBC15PC P where P.PACODIGO = %1 and P.PCCODIGO = %2)");
        const QString debito = "case when L.TIPO_MOVIMENTO_ESC = 'S' then cast(nullif(trim(C.CONTA_CONTABIL), '') as integer) "
                               "else L.CODIGO_CONTABIL end";
        const QString credito = "case when L.TIPO_MOVIMENTO_ESC = 'S' then L.CODIGO_CONTABIL "
                                "else cast(nullif(trim(F.FCTACTB), '') as integer) end";
        // A line of less than a cent is a pair of nothing, which is not written.
        const QString lancadas = selecao + " and coalesce(L.CODIGO_CONTABIL, 0) > 0 and trunc(L.VALOR_CONTABIL, 2) <> 0 and "
                                           "(L.TIPO_MOVIMENTO_ESC = 'E' or (L.TIPO_MOVIMENTO_ESC = 'S' and C.CODIGO_CLIENTE is not null))";
        const QString validas = QStringLiteral(" and %1 and %2")
                                    .arg(noPlano.arg(empresa).arg("coalesce(" + debito + ", 0)"),
                                         noPlano.arg(empresa).arg("coalesce(" + credito + ", 0)"));
        const qint64 perguntas =
            scalar("select count(*) " + lancadas + " and not (" + validas.mid(5) + ")").asInt();

        ::ShowJanelaCtb("fmCtbRotinaMensal");
        monthly_routines::TfmCtbRotinaMensal& f = Aberta(monthly_routines::fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsImportacaoLFiscal);
        f.mdLFInicio->setDate(MesFiscalSorteado::Inicio(mes));
        f.mdLFFinal->setDate(MesFiscalSorteado::Fim(mes));
        f.edLFLoteDestino->setText(QString::number(lote));
        f.edLFFilial->setText(MesFiscalSorteado::Filial(empresa));
        f.cbTipoImpostos->setItemIndex(2);
        for (qint64 i = 0; i < perguntas; ++i)
            driver.expectQuestion("não possui conta contábil válida! Tem certeza de que deseja continuar?", "Sim");
        const int antes = int(mensagens.size());
        driver.collectMessages(&mensagens);
        f.bbExecutar->click();
        driver.collectMessages(nullptr);
        driver.verify();
        f.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The pairs by account, against the lines' own.
        Figuras mostradas, esperadas;
        db::Statement s(dm->Database1, "select PCCODIGO, sum(coalesce(LCVALORDEBITO, 0)), sum(coalesce(LCVALORCREDITO, 0)) "
                                       "from ACBM19LC where PACODIGO = :e and LCLOTE = :l group by 1");
        s.setParams({{"e", empresa}, {"l", lote}});
        s.execute();
        while (s.fetch())
            mostradas[s.value(0).asString()] = {textoValor(s.value(1).asCurrency()), textoValor(s.value(2).asCurrency())};
        std::map<QString, std::pair<Currency, Currency>> somas;
        db::Statement e(dm->Database1, "select " + debito + ", " + credito + ", trunc(L.VALOR_CONTABIL, 2) " + lancadas + validas);
        e.execute();
        while (e.fetch()) {
            somas[e.value(0).asString()].first += e.value(2).asCurrency();
            somas[e.value(1).asString()].second += e.value(2).asCurrency();
        }
        for (const auto& [conta, v] : somas)
            esperadas[conta] = {textoValor(v.first), textoValor(v.second)};
        inv.conferir(QStringLiteral("Livro Fiscal, lançamentos por conta"), mostradas, esperadas);
        // The lines without their code, named.
        QStringList nomeados, semCodigo;
        static const QRegularExpression nomeado(QStringLiteral("Documento (\\S+), série [^,]*, dia [^,]*, valor [^:]*: sem código contábil"));
        for (const QString& m : mensagens.mid(antes))
            for (auto i = nomeado.globalMatch(m); i.hasNext();)
                nomeados << i.next().captured(1);
        db::Statement n(dm->Database1, "select distinct trim(L.NUMERO_DOCUMENTO) " + selecao + " and coalesce(L.CODIGO_CONTABIL, 0) <= 0");
        n.execute();
        while (n.fetch())
            semCodigo << n.value(0).asString();
        nomeados.removeDuplicates();
        inv.conferir(QStringLiteral("Livro Fiscal, linhas sem código contábil nomeadas"), ordenadas(nomeados), ordenadas(semCodigo));
    }

    QStringList mensagens;
};

TEST_P(MesesSorteadosTest, EveryStatementOfAGeneratedMonthKeepsToTheBook)
{
    const MesFiscalSorteado mes = SortearMesFiscal(GetParam());
    Invariantes inv(GetParam(),
                    QStringLiteral("CTB_SEMENTES=%1 build/bin/sorteio_tests --gtest_filter='Sementes/MesesSorteadosTest.*'")
                        .arg(GetParam()),
                    Conhecidas(mes));
    GravadorMesFiscal gravador(*dm, driver);
    gravador.registros();
    gravador.gravar(mes);
    inv.conferir(QStringLiteral("documentos recusados ao digitar ou converter"), gravador.recusas, QStringList());
    // Every book document the conversions wrote is sound: its lines exactly the
    // groups of its items, each group number on one line.
    {
        QStringList falhas;
        db::Statement d(dm->Database1, "select FMNFCODIGO from ALFM20NF order by FMNFCODIGO");
        d.execute();
        while (d.fetch()) {
            const int codigo = int(d.value(0).asInt());
            for (const QString& f : VerificaLivroFiscal(dm->Database1, codigo))
                falhas << QStringLiteral("documento %1: %2").arg(codigo).arg(f);
            if (scalar("select count(*) from (select FMAGRUPA from ALFM2001 where FMNFCODIGO = :d group by FMAGRUPA "
                       "having count(*) > 1)", {{"d", codigo}}).asInt() > 0)
                falhas << QStringLiteral("documento %1: um grupo em mais de uma linha").arg(codigo);
        }
        inv.conferir(QStringLiteral("documentos do livro"), falhas, QStringList());
    }
    for (int m : MesFiscalSorteado::Meses)
        for (int empresa : MesFiscalSorteado::Empresas) {
            dm->AtivarEmpresa(empresa);
            const auto onde = inv.em(QStringLiteral("empresa %1, %2/2024").arg(empresa).arg(m, 2, 10, QChar('0')));
            registrosIcmsIpi(inv, empresa, m);
            const auto icms = apuracoesIcmsIpi(inv, empresa, m);
            gia(inv, empresa, m, icms);
            sintegra(inv, empresa, m);
            pisCofins(inv, empresa, m);
            issqn(inv, empresa, m);
            irCsll(inv, mes, empresa, m);
            guiaEPP(inv, empresa, m);
            livroFiscal(inv, empresa, m);
            // Reopened for the next company, as the main program opens it.
            fm().Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    dm->AtivarEmpresa(1);
    if (!inv.quebradas().isEmpty() || !inv.conhecidasVistas().isEmpty())
        std::cout << mes.descricao().toStdString() << "\nMensagens:\n  " << gravador.mensagens.join("\n  ").toStdString()
                  << "\n  " << mensagens.join("\n  ").toStdString() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Sementes, MesesSorteadosTest, ::testing::ValuesIn(Sementes({1, 2, 3})),
                         [](const ::testing::TestParamInfo<std::uint64_t>& i) { return std::to_string(i.param); });
