// Layouts 4 (ContabMilenium), 9 (Contimatic) and 10 (Telecont) of the entry
// export: fixed-width files whose fields sit at the positions the receiving
// systems read, every line checked to its width.

#include "uExportacaoFixa.h"

#include "Controls.h"
#include "Udatamod.h"
#include "uArquivoExportacao.h"
#include "uCtbRotinaMensal.h"
#include "uDados.h"
#include "uExportacaoSelecao.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"

#include <QDir>
#include <QSet>
#include <algorithm>

namespace ctb::monthly_routines {

namespace {

// The clock sits inside a function so that it is built on first use, even when it is set while
// other files are still initialising. It starts empty, and RelogioServidor takes an empty one to
// mean that the database is to be asked.
std::function<QDateTime()>& relogioServidor()
{
    static std::function<QDateTime()> r;
    return r;
}

const QString kPastaExportacao = QStringLiteral("ctb_exportacao");

QString emBranco(int n) { return QString(n, u' '); }

// The history as every layout writes it: its line breaks removed and in the
// file's code page (TextoCampo) before it is cut, so a break never shortens a
// line nor splits a record and its parts are counted in the file's bytes.
QString historico(const db::Value& v) { return TextoCampo(textoOuVazio(v)); }

// A null code gives empty text, so its field stays blank, while a stored 0 is written as "0".
QString numeroOuVazio(const db::Value& v) { return v.isNull() ? QString() : QString::number(v.asInt()); }

// A file of fixed name under the export folder, written whole and announced;
// these layouts do not show their files.
void gravarAnunciado(const QString& caminho, const std::function<void(const Escrever&)>& linhas)
{
    // The callback feeds all its lines before gravar is called. An exception on the way, such as a
    // field that does not fit, therefore skips both the gravar call and the notice of the finished
    // file.
    ArquivoExportacao arquivo(caminho);
    linhas([&](const QString& l) { arquivo.linha(l); });
    arquivo.gravar();
    ug::MostraAviso(MensagemExportacao(arquivo.caminho()), false);
}

QString caminhoSistema(const QString& pasta, const QString& nome)
{
    // filePath only joins the names: it neither creates the folder nor checks that it exists.
    return QDir(ug::dmGlobal->sCaminhoSistema).filePath(pasta + u'/' + nome);
}

}  // namespace

QDateTime RelogioServidor()
{
    // A clock given through DefinirRelogioServidor comes first. Without one the time is the
    // database server's, not the workstation's, so the months and years put into file names do not
    // depend on the machine that runs the export.
    if (relogioServidor())
        return relogioServidor()();
    // The timestamp arrives as text and is parsed as ISO with milliseconds. Text in another form
    // would give an invalid QDateTime, whose toString is empty, and the callers build file names
    // from that toString.
    return QDateTime::fromString(ug::CarregaDado(QStringLiteral("current_timestamp"), QStringLiteral("rdb$database")),
                                 Qt::ISODateWithMs);
}

// Passing an empty function puts the database clock back in use. The clock is shared by the whole
// process, so a replacement stays until it is set again.
void DefinirRelogioServidor(std::function<QDateTime()> relogio) { relogioServidor() = std::move(relogio); }

FilialCorrente LerFilialCorrente()
{
    // Takes the branch's own row first and then fills in from the company's. When the branch code
    // has no row in EA, only codigo is set from this part, and the CEP and district still come
    // from the company.
    FilialCorrente f;
    f.codigo = ug::dmGlobal->sFilial;
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select NOME, ENDERECO, CIDADE, ESTADO, CICCGC, INSC_EST, NUMERO, CEP from EA "
                                   "where CODIGO = :c"));
    s.setParam(QStringLiteral("c"), f.codigo);
    s.execute();
    if (s.fetch()) {
        f.nome = textoOuVazio(s.value(0));
        f.endereco = textoOuVazio(s.value(1));
        f.cidade = textoOuVazio(s.value(2));
        f.uf = textoOuVazio(s.value(3));
        f.cnpj = textoOuVazio(s.value(4));
        f.inscricaoEstadual = textoOuVazio(s.value(5));
        // The number is kept apart from the street; the address carries both.
        const QString numero = textoOuVazio(s.value(6)).trimmed();
        // A street "Rua A" with number "12" becomes "Rua A, 12". A blank number adds no comma, so
        // the address never ends in one.
        if (!numero.isEmpty())
            f.endereco += QStringLiteral(", ") + numero;
        f.cep = textoOuVazio(s.value(7)).trimmed();
    }
    s.close();
    // The branch keeps no district; its CEP, when it has none, is the company's.
    ug::dmGlobal->AbreEmpProc();
    db::Query& proc = ug::dmGlobal->quEmpProc;
    if (!proc.isEmpty()) {
        if (f.cep.isEmpty())
            f.cep = proc.fieldByName(QStringLiteral("PAEMPCEP")).asString();
        f.bairro = proc.fieldByName(QStringLiteral("PAEMPBAIRRO")).asString();
    }
    return f;
}

// ---- ContabMilenium -------------------------------------------------------

void LinhasPlanoCMilenium(const Escrever& escrever)
{
    // The prefix must fill columns 1 to 107 exactly, since the name starts at 108: 7 characters,
    // then 4 times 10 (47), 2 (49), 8 (57), 4 (61) and 46 (107). A change to one piece has to be
    // made up in another.
    const QString grupo = QStringLiteral("0100001") + (u'#' + emBranco(9)).repeated(4) + QStringLiteral("##") +
                          emBranco(8) + QStringLiteral("####") + emBranco(46);
    for (const char* nome : {"ATIVO", "PASSIVO", "RESULTADO DO EXERCICIO", "APURACAO DE RESULTADO"})
        escrever(RegistroFixo(407).texto(1, 107, grupo).texto(108, 50, QString::fromLatin1(nome)).linha());

    // The group lines above are constants, but the accounts are those of the active company. Each
    // record type has its own width: 407 for groups, 344 for accounts, 57 for the cost centre and
    // 107 for histories.
    db::Statement contas(ug::dmGlobal->Database1,
                         QStringLiteral("select PCORDENACAO, PCCODIGO, PCDESCRICAO from ACBC15PC "
                                        "where PACODIGO = :empresa order by PCORDENACAO, PCCODIGO"));
    executar(contas, {{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva}});
    while (contas.fetch()) {
        const QString ordenacao = textoOuVazio(contas.value(0));
        // Another first digit has no nature there: a blank keeps the line's width.
        const QChar digito = ordenacao.isEmpty() ? QChar() : ordenacao.at(0);
        // An ordering that begins with 1 or 5 gives "D" and one with 2 or 3 gives "C"; "4.01"
        // gives a blank. An empty ordering leaves digito null, which equals none of the four, so
        // it ends in the blank too.
        const QString natureza = digito == u'1' || digito == u'5'   ? QStringLiteral("D")
                                 : digito == u'2' || digito == u'3' ? QStringLiteral("C")
                                                                    : QString();
        // Fields are placed by first column and width, not one after another: the description
        // starts at 63 and ends at 112, and the next field starts at 123. Columns that no call
        // names are left to RegistroFixo, which brings the line to 344.
        escrever(RegistroFixo(344)
                     .texto(1, 2, QStringLiteral("02"))
                     .texto(3, 50, ordenacao)
                     .texto(53, 10, QString::number(inteiro(contas.value(1))))
                     .texto(63, 50, textoOuVazio(contas.value(2)))
                     .texto(123, 1, QStringLiteral("T"))
                     .texto(124, 1, natureza)
                     .texto(330, 1, QStringLiteral("D"))
                     .linha());
    }
    contas.close();

    // One fixed cost centre is written whatever the company holds: 7 characters of code and 50 of
    // name make up the 57.
    escrever(RegistroFixo(57).texto(1, 7, QStringLiteral("0799999")).texto(8, 50, QStringLiteral("Centro de Custos Generico")).linha());

    // The histories are not filtered by company, unlike the chart of accounts above, so every
    // company exports the same list.
    db::Statement historicos(ug::dmGlobal->Database1,
                             QStringLiteral("select HCCODIGO, HCDESCRICAO from ACBC16HC order by HCCODIGO"));
    executar(historicos, {});
    while (historicos.fetch())
        escrever(RegistroFixo(107)
                     .texto(1, 2, QStringLiteral("08"))
                     .codigoTexto(QStringLiteral("Histórico"), 3, 5, numeroOuVazio(historicos.value(0)))
                     .texto(8, 100, textoOuVazio(historicos.value(1)))
                     .linha());
    historicos.close();
}

QList<qint64> ContasImpostoCMilenium()
{
    static const char* const colunas[] = {
        "PCCODIGOCREDITO",          "PCCODIGODEBITO",          "PCCODIGOCREDITOESTOQUE",
        "PCCODIGODEBITOESTOQUE",    "PCCODIGOCREDITODEVOLUCAO", "PCCODIGODEBITODEVOLUCAO",
        "PCCODIGOCREDITODESPGERAL", "PCCODIGODEBITODESPGERAL", "PCCODIGOCREDITODEVOLUCAOCOMPRA",
        "PCCODIGODEBITODEVOLUCAOCOMPRA"};
    // The select list is built from the array and the row is read back by position up to
    // columnCount, so a further account column needs only its name in the array.
    QStringList lista;
    for (const char* c : colunas)
        lista << QString::fromLatin1(c);
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select %1 from ACXC94XP where XPID = 'I' and XPLOCAL = '01'")
                        .arg(lista.join(QStringLiteral(", "))));
    s.execute();
    QList<qint64> contas;
    while (s.fetch())
        for (int i = 0; i < s.columnCount(); ++i) {
            const qint64 conta = inteiro(s.value(i));
            // Zero stands for a column without an account. Were it kept, the tax option would also
            // leave out postings whose own account reads as 0. Repeated accounts may stay in the
            // list, because the caller puts them in a set.
            if (conta != 0)
                contas << conta;
        }
    s.close();
    return contas;
}

void LinhasLancamentosCMilenium(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                                bool excluirImpostos, const Escrever& escrever,
                                const std::function<void(int)>& andamento)
{
    // The pieces of the statement and its parameters come from this one selection: condicao() goes
    // into the where clause, SemOutroLado is built from the same sel, and parametros is bound at
    // the end. They have to stay together.
    const Selecao sel = selecao(inicio, fim, lote, filial);
    // Every posting once (PorLancamento), a pair from its first row with the
    // fields of its row of the contra side or without document (both carry the
    // same accounts and value); a leg on its own side.
    const QString lado =
        QStringLiteral("(coalesce(%1.LCTIPO, 'C') = 'C' or trim(coalesce(%1.LCDOCUMENTO, '')) in ('', '00000000'))");
    // With the tax option, a posting is left out when the row it is written from
    // is on a tax account.
    QSet<qint64> impostos;
    // Without the option the set stays empty and the test in the loop matches no account, so no
    // second form of the query is needed.
    if (excluirImpostos)
        for (const qint64 c : ContasImpostoCMilenium())
            impostos.insert(c);
    // The order of the columns is a contract with the loop. Positions 0 to 5 are read by number,
    // and the columns of kLadoDoLancamento begin at 6, the index given to PorLancamento and
    // Orientada. A column added before them shifts every index. Only the date comes from l; the
    // other fields come from w, the row the posting is written from.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select l.LCDATALANCAMENTO, w.LCLOTE, trim(w.LCDOCUMENTO), w.HCCODIGO, "
                                   "w.LCHISTORICO, w.PCCODIGO, ") +
                        kLadoDoLancamento + QStringLiteral(" from ACBM19LC l") + PeloLado(lado) +
                        QStringLiteral(" where ") + sel.condicao() + SemOutroLado(sel) +
                        QStringLiteral(" order by l.LCDATALANCAMENTO, l.LCSEQUENCIA"));
    executar(s, sel.parametros);
    // An account of five digits or fewer as "00038"; 0 leaves the field blank.
    auto conta = [](qint64 c) {
        const QString t = NumeroFormato(c, QStringLiteral("00000"));
        return t == u"00000" ? QString() : t;
    };
    const QString noventaENove = QStringLiteral("99999");
    int n = 0;
    PorLancamento(s, 0, 6, [&](const Registro& r, Forma forma) {
        // Position 5 is the account of the row the posting is written from, so a tax account found
        // only on the other side does not leave the posting out. Postings skipped here do not
        // advance the progress count.
        if (forma == Forma::Omitida || impostos.contains(inteiro(r.at(5))))
            return;
        if (andamento)
            andamento(++n);
        // The accounts and the value are taken from Orientada rather than from the raw row, so
        // that the credit account lands at column 367 and the debit account at 407 whichever row
        // was read.
        const LinhaOrientada o = Orientada(r, 6, forma);
        const QString h = historico(r.at(4));
        // The history is cut before it is trimmed, so the second part starts at position 150
        // whatever blanks surround the cut. A history of 200 puts its first 150 at columns 67 and
        // 217 alike and the other 50 at 1121. The second part takes at most 249, so positions from
        // 399 on are not written.
        const QString inicioHistorico = h.left(150).trimmed(), hc = numeroOuVazio(r.at(3));
        // The last field starts at 1121 and is 500 wide, so it ends exactly at 1620, the record's
        // width.
        escrever(RegistroFixo(1620)
                     .texto(1, 2, QStringLiteral("04"))
                     .texto(9, 8, DataAAAAMMDD(r.at(0).asDate()))
                     .codigoTexto(QStringLiteral("Lote"), 17, 5, numeroOuVazio(r.at(1)))
                     .texto(22, 15, textoOuVazio(r.at(2)))
                     .codigoTexto(QStringLiteral("Valor"), 37, 17, ValorMilhar(o.valor))
                     .texto(54, 2, QStringLiteral("00"))
                     .codigoTexto(QStringLiteral("Histórico"), 57, 5, hc)
                     .codigoTexto(QStringLiteral("Histórico"), 62, 5, hc)
                     .texto(67, 150, inicioHistorico)
                     .texto(217, 150, inicioHistorico)
                     .texto(367, 10, conta(o.credito))
                     .texto(387, 10, noventaENove)
                     .texto(407, 10, conta(o.debito))
                     .texto(427, 10, noventaENove)
                     .texto(1121, 500, h.mid(150, 249).trimmed())
                     .linha());
    });
    s.close();
}

void ExportaCTB_Layout04_CMilenium(TfmCtbRotinaMensal& j, const QDate& inicio, const QDate& fim,
                                   const QString& lote, const QString& filial)
{
    // The chart file is concluded before the entries are even read. An entry that fails to fit
    // therefore stops the run with the chart file already done.
    ArquivoExportacao plano(CaminhoExportacao(kPastaExportacao, QStringLiteral("CWPlanoCtas"), QStringLiteral(".exp")));
    LinhasPlanoCMilenium([&](const QString& l) { plano.linha(l); });
    plano.concluir(MensagemExportacao(plano.caminho()));

    ArquivoExportacao lancamentos(CaminhoExportacao(kPastaExportacao, QStringLiteral("CWLANC"), QStringLiteral(".exp")));
    {
        // The inner block ends the progress display before concluir gives its message.
        Andamento andamento(j.lbMensagem, true);
        LinhasLancamentosCMilenium(inicio, fim, lote, filial, j.ckExcluirImpostoLayout4->isChecked(),
                                   [&](const QString& l) { lancamentos.linha(l); },
                                   [&](int n) { andamento.linha(n); });
    }
    lancamentos.concluir(MensagemExportacao(lancamentos.caminho()));
}

// ---- Contimatic -----------------------------------------------------------

QString LinhaEmpresaContimatic(const FilialCorrente& f)
{
    // The last field ends at column 214, and RegistroFixo is still asked for 322. Columns 47 to 48
    // and 90 to 114 are likewise named by no field here.
    return RegistroFixo(322)
        .texto(1, 8, f.codigo)
        .texto(9, 38, f.nome)
        .texto(49, 41, f.endereco)
        .texto(115, 18, f.bairro)
        .texto(133, 9, f.cep)
        .texto(142, 31, f.cidade)
        .texto(173, 2, f.uf)
        .texto(175, 21, f.cnpj)
        .texto(196, 19, f.inscricaoEstadual)
        .linha();
}

void LinhasPlanoContimatic(const Escrever& escrever)
{
    // Accounts go out under PCCODIGOEXPORTACAO, not under their own code, and
    // LinhasLancamentosContimatic uses the same column, so that the two files agree. The code has
    // 56 columns here but only 7 in the entries, which is the limit that counts for an account
    // with movement.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select PCCODIGOEXPORTACAO, PCDESCRICAO, PCDREEXCLUSIVO, PCLETRA from ACBC15PC "
                                   "where PACODIGO = :empresa order by PCDESCRICAO, PCCODIGO"));
    executar(s, {{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva}});
    while (s.fetch())
        escrever(RegistroFixo(222)
                     .codigoTexto(QStringLiteral("Código de Exportação"), 1, 56, textoOuVazio(s.value(0)))
                     .texto(57, 40, textoOuVazio(s.value(1)))
                     .texto(104, 1, textoOuVazio(s.value(2)))
                     .texto(167, 20, textoOuVazio(s.value(3)))
                     .linha());
    s.close();
}

void LinhasHistoricosContimatic(const Escrever& escrever)
{
    // The description gets 40 columns in this layout, against 100 in the ContabMilenium one; 5 and
    // 40 make the 45.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select HCCODIGO, HCDESCRICAO from ACBC16HC order by HCCODIGO"));
    executar(s, {});
    while (s.fetch())
        escrever(RegistroFixo(45)
                     .codigoTexto(QStringLiteral("Histórico"), 1, 5, numeroOuVazio(s.value(0)))
                     .texto(6, 40, textoOuVazio(s.value(1)))
                     .linha());
    s.close();
}

void LinhasLancamentosContimatic(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                                 const Escrever& escrever)
{
    // The period only when both dates are on or after 1900; else every date.
    const QDate limite(1900, 1, 1);
    // Both dates stand or fall together: a start in 1899 with a valid end drops the end as well.
    // An invalid QDate compares below every valid one, so an unset date also opens the whole
    // range. Batch and branch still filter.
    const bool comPeriodo = inicio >= limite && fim >= limite;
    const Selecao sel =
        selecao(comPeriodo ? inicio : QDate(1, 1, 1), comPeriodo ? fim : QDate(9999, 12, 31), lote, filial);
    // Left joins: a row whose account has no cost centre is still written.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select l.LCDATALANCAMENTO, l.LCVALORDEBITO, l.LCVALORCREDITO, "
                                   "p.PCCODIGOEXPORTACAO, l.HCCODIGO, l.LCHISTORICO, c.CCCODIMPEXP "
                                   "from ACBM19LC l left join ACBC15PC p on p.PACODIGO = l.PACODIGO and "
                                   "p.PCCODIGO = l.PCCODIGO left join AUGC19CC c on c.CCCODIGO = p.CCCODIGO where ") +
                        sel.condicao() + QStringLiteral(" order by l.LCDATALANCAMENTO, l.LCSEQUENCIA"));
    executar(s, sel.parametros);
    const QString codigo = QStringLiteral("Código de Exportação"), zeros = QStringLiteral("0000000");
    // Lines are numbered from 0, and the number rises with each line written. There is one line
    // per row here, not one per posting as in the ContabMilenium layout.
    int n = 0;
    while (s.fetch()) {
        // The row's own side, turned over for a negative amount: the field takes no sign.
        const Currency debito = moeda(s.value(1));
        // A debit other than zero makes the row a debit; otherwise the credit column is used, even
        // when it is zero too. A debit of -50 becomes a credit of 50, and a credit of -50 a debit
        // of 50.
        bool ehDebito = !debito.isZero();
        Currency valor = ehDebito ? debito : moeda(s.value(2));
        if (valor.sign() < 0) {
            valor = -valor;
            ehDebito = !ehDebito;
        }
        const QString exportacao = textoOuVazio(s.value(3)), centro = textoOuVazio(s.value(6));
        const QDate data = s.value(0).asDate();
        // The date is day and month only, the fifth of March being "05/03". The row's account goes
        // on its own side and seven zeros on the other, and the cost centre follows the same side,
        // at 249 for a debit and 291 for a credit.
        escrever(RegistroFixo(332)
                     .codigo(QStringLiteral("Linha"), 1, 7, n++)
                     .texto(8, 5, QStringLiteral("%1/%2").arg(data.day(), 2, 10, QChar(u'0')).arg(data.month(), 2, 10,
                                                                                                  QChar(u'0')))
                     .codigoTexto(codigo, 13, 7, ehDebito ? exportacao : zeros, u'0', true)
                     .codigoTexto(codigo, 20, 7, ehDebito ? zeros : exportacao, u'0', true)
                     .codigoTexto(QStringLiteral("Valor"), 27, 17, ValorCurto(valor),
                                  u'0', true)
                     .codigoTexto(QStringLiteral("Histórico"), 44, 5, numeroOuVazio(s.value(4)))
                     .texto(49, 200, historico(s.value(5)))
                     .texto(249, 42, ehDebito ? centro : QString())
                     .texto(291, 42, ehDebito ? QString() : centro)
                     .linha());
    }
    s.close();
}

void ExportaCTB_Layout09_Contimatic(TfmCtbRotinaMensal&, const QDate& inicio, const QDate& fim, const QString& lote,
                                    const QString& filial)
{
    // The clock and the branch are read before the first file is written, so a failure in either
    // leaves no file behind. After that each file is written and announced in turn, and a failure
    // in a later one leaves the earlier ones in place.
    const QDateTime servidor = RelogioServidor();
    const FilialCorrente f = LerFilialCorrente();
    gravarAnunciado(caminhoSistema(kPastaExportacao, QStringLiteral("Empresas.txt")),
                    [&](const Escrever& e) { e(LinhaEmpresaContimatic(f)); });
    gravarAnunciado(caminhoSistema(kPastaExportacao, QStringLiteral("Plcontas.txt")), &LinhasPlanoContimatic);
    gravarAnunciado(caminhoSistema(kPastaExportacao, QStringLiteral("HPadrao.txt")), &LinhasHistoricosContimatic);
    // The two-digit year comes from the server's clock, not from the exported period, so a run in
    // 2024 ends its file name in "M24.txt" whatever dates were asked for.
    const QString nome = ug::RetornaCampoTamanhoCaracter(f.codigo, 3, QStringLiteral("0")) + u'M' +
                         servidor.toString(QStringLiteral("yy")) + QStringLiteral(".txt");
    gravarAnunciado(caminhoSistema(kPastaExportacao, nome), [&](const Escrever& e) {
        LinhasLancamentosContimatic(inicio, fim, lote, filial, e);
    });
}

// ---- Telecont -------------------------------------------------------------

void LinhasTelecont(const QString& origem, const QString& tipo, const QDate& inicio, const QDate& fim,
                    const QString& lote, const QString& filial, const Escrever& escrever)
{
    Selecao sel = selecao(inicio, fim, lote, filial);
    // The condition and its parameter are added together: one without the other would leave the
    // statement with an unbound or an unknown name.
    sel.filtros += QStringLiteral(" and l.LCMOVIMENTOTIPO = :origem");
    sel.parametros.push_back({QStringLiteral("origem"), origem});
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select l.PCCODIGO, l.HCCODIGO, l.LCVALORDEBITO, l.LCVALORCREDITO, "
                                   "l.LCDATALANCAMENTO, l.LCHISTORICO, l.CCCODIGO, l.LCLOTE, l.LCSEQUENCIA from "
                                   "ACBM19LC l where ") +
                        sel.condicao() + QStringLiteral(" order by l.LCSEQUENCIA, l.LCCONTRAPARTIDASEQ"));
    // The statement is logged before it runs, so its text is in the log even when the database
    // refuses it.
    ug::Log(QStringLiteral("[TfmCtbRotinaMensal.ExportaTELECONT]"), tipo, s.sql());
    executar(s, sel.parametros);
    const QString valor = QStringLiteral("Valor");
    while (s.fetch()) {
        const Currency debito = moeda(s.value(2));
        // The side is settled once, from the debit column, and every field below follows it. A row
        // with both amounts at zero counts as a credit. The negative amount is refused inside the
        // loop, so the exception passes gravarAnunciado before its gravar call.
        const bool ehDebito = !debito.isZero();
        const Currency v = ehDebito ? debito : moeda(s.value(3));
        // The fields carry no sign and the side is the field's: a negative amount
        // is refused, naming its entry.
        if (v.sign() < 0)
            throw CampoNaoCabe(valor, QStringLiteral("%1 (lançamento %2 de %3, lote %4)")
                                          .arg(ValorMilhar(v), numeroOuVazio(s.value(8)),
                                               s.value(4).asDate().toString(QStringLiteral("dd/MM/yyyy")),
                                               numeroOuVazio(s.value(7))));
        const QString conta = numeroOuVazio(s.value(0)), centro = numeroOuVazio(s.value(6));
        RegistroFixo r(342);
        // The sides are not in the same order throughout: the account has credit first (6) and
        // debit second (24), while the cost centre and value have debit first (258 and 278) and
        // credit after (293 and 313). The amount also stands at 47 in 12 columns, narrower than
        // the 15 of the side fields, so that one sets the limit.
        r.texto(6, 18, ehDebito ? QString() : conta)
            .texto(24, 18, ehDebito ? conta : QString())
            .codigoTexto(QStringLiteral("Histórico"), 42, 4, numeroOuVazio(s.value(1)))
            .valor(valor, 47, 12, v)
            .texto(59, 10, s.value(4).asDate().toString(QStringLiteral("dd/MM/yyyy")))
            .texto(75, 143, historico(s.value(5)))
            .texto(238, 20, tipo)
            .texto(258, 20, ehDebito ? centro : QString())
            .valor(valor, 278, 15, ehDebito ? v : Currency())
            .texto(293, 20, ehDebito ? QString() : centro)
            .valor(valor, 313, 15, ehDebito ? Currency() : v)
            .texto(328, 1, QStringLiteral("M"))
            .codigoTexto(QStringLiteral("Lote"), 333, 10, numeroOuVazio(s.value(7)));
        escrever(r.linha());
    }
    s.close();
}

void ExportaCTB_Layout10_Telecont(TfmCtbRotinaMensal&, const QDate& inicio, const QDate& fim, const QString& lote,
                                  const QString& filial)
{
    const QString marca = QStringLiteral("[TfmCtbRotinaMensal.ExportaCTB_Layout10_Telecont]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    // The month in both file names is that of the server's clock, not of the period exported.
    const QString mes = RelogioServidor().toString(QStringLiteral("MM"));
    const FilialCorrente f = LerFilialCorrente();
    // The fiscal-book file is named by the branch: without a name it would be ".MM.txt".
    if (f.nome.trimmed().isEmpty())
        ug::MostraErro(QStringLiteral("A filial %1 não tem nome cadastrado, e o arquivo da Escrita Fiscal leva o "
                                      "nome da filial. Operação Cancelada.")
                           .arg(f.codigo));
    // A separator in the branch's name would put the file in another folder.
    QString nome = ug::RemoveAcento(f.nome);
    nome.replace(u'/', u'-').replace(u'\\', u'-');
    // Each row ties the LCMOVIMENTOTIPO to select to the label written in the lines and the file
    // that receives them. In March a branch named LOJA gives "LOJA.03.txt" for the first.
    const struct {
        const char *origem, *tipo;
        QString arquivo;
    } tipos[] = {
        {"LF", "Escrita Fiscal", nome + u'.' + mes + QStringLiteral(".txt")},
        {"FC", "Financeiro",
         QStringLiteral("FI") + ug::RetornaCampoTamanhoCaracter(f.codigo, 4, QStringLiteral("0")) +
             QStringLiteral("0614.") + mes + QStringLiteral(".txt")},
    };
    // Each kind is written and announced before the next begins, also when it has no entries. A
    // refused entry in the second leaves the first file in place, and the log then shows an INICIO
    // without its FIM.
    for (const auto& t : tipos) {
        const QString marcaTipo = QStringLiteral("[TfmCtbRotinaMensal.ExportaTELECONT]");
        ug::Log(marcaTipo, QStringLiteral("***INICIO"));
        gravarAnunciado(caminhoSistema(QStringLiteral("contint"), t.arquivo), [&](const Escrever& e) {
            LinhasTelecont(QString::fromLatin1(t.origem), QString::fromUtf8(t.tipo), inicio, fim, lote, filial, e);
        });
        ug::Log(marcaTipo, QStringLiteral("***FIM"));
    }
    ug::Log(marca, QStringLiteral("***FIM"));
}

void InstalarExportacoesFixas(TfmCtbRotinaMensal& j)
{
    // These members are the link between the form and the three layouts. A layout's signature must
    // match the member it is assigned to, which is why the form is a parameter even where it is
    // not used.
    j.rotinasExportar.ExportaCTB_Layout04_CMilenium = &ExportaCTB_Layout04_CMilenium;
    j.rotinasExportar.ExportaCTB_Layout09_Contimatic = &ExportaCTB_Layout09_Contimatic;
    j.rotinasExportar.ExportaCTB_Layout10_Telecont = &ExportaCTB_Layout10_Telecont;
}

}  // namespace ctb::monthly_routines
