#include "uLFSintegraRegistros.h"

#include "SintegraCampos.h"

#include "PtBr.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uMensagens.h"

#include <QDir>
#include <functional>

namespace ctb::fiscal_books {

namespace {

constexpr int LarguraRegistro = 126;

// The partner and date of a document by its direction: the client and issue date
// of an exit, the supplier and entry date of anything else.
const char* const Parceiro = R"(
  case when D.FMNFINDOPERACAO = 'S' then C.CGC_CNPJ else F.FCNPJ_CIC end as CNPJ,
  case when D.FMNFINDOPERACAO = 'S' then C.CLIE else F.FIE end as IE,
  cast(case when D.FMNFINDOPERACAO = 'S' then D.FMNFDATADOCUMENTO else D.FMNFDATAMOVIMENTO end as date) as DATA,
  case when D.FMNFINDOPERACAO = 'S' then C.ESTADO else F.FUF end as UF,)";

QString instrucaoDocumentos(const QString& having)
{
    return QStringLiteral(
               "select%1\n"
               "  D.FMNFINDOPERACAO, D.FMNFINDEMITENTE, D.FMNFMODELO, D.MESERIE, D.MEDOCUMENTO, L.CODIGO_FISCAL,\n"
               "  coalesce(L.FMCANCELADO, 'N') as CANCELADO, L.ALIQ_ICMS, D.FMNFTOTALDOCUMENTO, D.FMNFICMSBASE,\n"
               "  D.FMNFICMSVALOR, D.FMNFCODIGO,\n"
               "  sum(L.VL_ISENTO) as VL_ISENTO, sum(L.VALOR_CONTABIL) as VALOR_CONTABIL,\n"
               "  sum(L.BASE_CALCULO) as BASE_CALCULO, sum(L.VL_ICMS) as VL_ICMS, sum(L.VL_OUTRAS) as VL_OUTRAS,\n"
               "  sum(L.VALOR_IPI) as VALOR_IPI, sum(L.ISENTO_IPI) as ISENTO_IPI, sum(L.OUTRAS_IPI) as OUTRAS_IPI,\n"
               "  sum(L.BASE_CALCULO_IPI) as BASE_CALCULO_IPI\n"
               "from ALFM2001 L\n"
               "  left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO\n"
               "  left join AUGC0301 C on C.CODIGO_CLIENTE = D.MEEMITENTE\n"
               "  left join AUGC0501 F on F.FCOD = D.MEEMITENTE\n"
               "where L.IAUX2 = :empresa\n"
               "  and cast(case when D.FMNFINDOPERACAO = 'S' then D.FMNFDATADOCUMENTO else D.FMNFDATAMOVIMENTO end "
               "as date) between :inicio and :fim\n"
               "  and coalesce(L.FMCANCELADO, 'N') <> 'S'\n"
               "group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16\n"
               "%2"
               "order by D.MEDOCUMENTO, D.MESERIE, D.FMNFMODELO, D.FMNFCODIGO, L.CODIGO_FISCAL, L.ALIQ_ICMS")
        .arg(QLatin1String(Parceiro), having);
}

// The company's register fields, as the active company's datasets hold them.
struct Empresa {
    QString cnpj, ie, nome, cidade, uf, fone, endereco, numero, complemento, bairro, cep, contato;
};

Empresa empresaAtiva()
{
    ug::TdmGlobal& g = *ug::dmGlobal;
    g.AbreEmpresa();
    g.AbreEmpProc();
    auto campo = [](db::Query& q, const char* nome) {
        if (q.isEmpty())
            return QString();
        const db::Field* f = q.findField(QLatin1String(nome));
        return f ? f->asString().trimmed() : QString();
    };
    Empresa e;
    e.cnpj = campo(g.quEmpresa, "CICCGC");
    e.ie = campo(g.quEmpresa, "INSC_EST");
    e.nome = campo(g.quEmpresa, "NOME");
    e.cidade = campo(g.quEmpresa, "CIDADE");
    e.uf = campo(g.quEmpresa, "ESTADO");
    e.fone = campo(g.quEmpresa, "FONE");
    e.endereco = campo(g.quEmpresa, "ENDERECO");
    e.numero = campo(g.quEmpresa, "NUMERO");
    e.bairro = campo(g.quEmpProc, "PAEMPBAIRRO");
    e.cep = campo(g.quEmpProc, "PAEMPCEP");
    e.complemento = g.ParametrosRelatorio().Complemento.trimmed();
    e.contato = g.ContatoSintegra().trimmed();
    return e;
}

// CNPJ and IE as records 10 and 90 both write them.
QString identificacao(const Empresa& e)
{
    return CampoZerosEsquerda(SomenteDigitos(e.cnpj), 14) + CampoTexto(SomenteDigitos(e.ie), 14);
}

QString registro10(const Empresa& e, const OpcoesSintegra& o)
{
    // 331: the structure of Conv. ICMS 76/03, every operation, a normal file.
    return QStringLiteral("10") + identificacao(e) + CampoTexto(e.nome, 35) + CampoTexto(e.cidade, 30) +
           CampoTexto(e.uf.left(2), 2) + CampoZerosEsquerda(SomenteDigitos(e.fone), 10) + CampoData(o.inicio) +
           CampoData(o.fim) + QStringLiteral("331");
}

QString registro11(const Empresa& e)
{
    return QStringLiteral("11") + CampoTexto(e.endereco, 34) + CampoZerosEsquerda(SomenteDigitos(e.numero), 5) +
           CampoTexto(e.complemento, 22) + CampoTexto(e.bairro, 15) + CampoZerosDireita(SomenteDigitos(e.cep), 8) +
           CampoTexto(e.contato, 28) + CampoZerosEsquerda(SomenteDigitos(e.fone), 12);
}

QString registro90(const Empresa& e, const std::map<QString, int>& registros, int linhas)
{
    QString r = QStringLiteral("90") + identificacao(e);
    for (const auto& [tipo, quantos] : registros)
        if (tipo != u"10" && tipo != u"11" && quantos > 0)
            r += tipo + CampoZerosEsquerda(QString::number(quantos), 8);
    r += QStringLiteral("99") + CampoZerosEsquerda(QString::number(linhas), 8);
    return CampoTexto(r, LarguraRegistro - 1) + u'1';
}

// One grouped row of a document, as both records read it.
struct LinhaDocumento {
    QString cnpj, ie, uf, operacao, emitente, modelo, serie, documento, cfop, cancelado;
    QDate data;
    Currency aliquota, totalDocumento;
    Currency contabil, base, icms, isento, outras, ipi, isentoIpi, outrasIpi;

    explicit LinhaDocumento(const db::Statement& s)
    {
        auto t = [&](const char* c) { return s.value(QLatin1String(c)).asString().trimmed(); };
        auto v = [&](const char* c) { return s.value(QLatin1String(c)).asCurrency(); };
        cnpj = t("CNPJ"), ie = t("IE"), uf = t("UF"), operacao = t("FMNFINDOPERACAO");
        emitente = t("FMNFINDEMITENTE"), modelo = t("FMNFMODELO"), serie = t("MESERIE");
        documento = t("MEDOCUMENTO"), cfop = t("CODIGO_FISCAL"), cancelado = t("CANCELADO");
        data = s.value(QStringLiteral("DATA")).asDate();
        aliquota = v("ALIQ_ICMS"), totalDocumento = v("FMNFTOTALDOCUMENTO");
        contabil = v("VALOR_CONTABIL"), base = v("BASE_CALCULO"), icms = v("VL_ICMS"), isento = v("VL_ISENTO");
        outras = v("VL_OUTRAS"), ipi = v("VALOR_IPI"), isentoIpi = v("ISENTO_IPI"), outrasIpi = v("OUTRAS_IPI");
    }

    bool saida() const { return operacao == u"S"; }
    // The company issued it unless the document says a third party did; an entry
    // that says nothing is a supplier's.
    QString indicadorEmitente() const
    {
        return emitente == u"1" || (emitente.isEmpty() && !saida()) ? QStringLiteral("T") : QStringLiteral("P");
    }
};

// The amount field, or the run stops naming where it came from.
QString valor(Currency v, int largura, const QString& tipo, const QString& lugar)
{
    if (auto t = CampoValor(v, largura))
        return *t;
    throw ValorForaDoRegistro(QStringLiteral("Valor não cabe no registro %1 (%2): %3. Arquivo não gerado.")
                                  .arg(tipo, lugar, ptbr::formatNumber(v, QStringLiteral("#,##0.00")))
                                  .toStdString());
}

QString registro50(const LinhaDocumento& d)
{
    const QString lugar = QStringLiteral("documento ") + d.documento;
    auto v = [&](Currency x, int largura) { return valor(x, largura, QStringLiteral("50"), lugar); };
    return QStringLiteral("50") + CampoZerosEsquerda(SomenteDigitos(d.cnpj), 14) + CampoIeOuIsento(d.ie) +
           CampoData(d.data) + CampoTexto(d.uf, 2) + CampoTexto(d.modelo, 2) + CampoSerie(d.serie) +
           CampoNumero(d.documento) + CampoCfop(d.cfop) + d.indicadorEmitente() + v(d.contabil, 13) + v(d.base, 13) +
           v(d.icms, 13) + v(d.isento, 13) + v(d.outras, 13) + v(d.aliquota, 4) + CampoTexto(d.cancelado, 1);
}

QString registro51(const LinhaDocumento& d)
{
    const QString lugar = QStringLiteral("documento ") + d.documento;
    auto v = [&](Currency x, int largura) { return valor(x, largura, QStringLiteral("51"), lugar); };
    return QStringLiteral("51") + CampoZerosEsquerda(SomenteDigitos(d.cnpj), 14) + CampoIeOuIsento(d.ie) +
           CampoData(d.data) + CampoTexto(d.uf, 2) + CampoSerie(d.serie) + CampoNumero(d.documento) +
           CampoCfop(d.cfop) + v(d.totalDocumento, 13) + v(d.ipi, 13) + v(d.isentoIpi, 13) + v(d.outrasIpi, 13) +
           QString(20, u' ') + CampoTexto(d.cancelado, 1);
}

void mostrarInstrucao(const QString& titulo, const QString& sql)
{
    if (!ug::dmGlobal->bDetectarErroSQL)
        return;
    if (titulo.isEmpty())
        ug::MostraAviso(sql, false);
    else
        ug::MostraAvisoExtenso(titulo, sql);
}

void lerDocumentos(const QString& sql, const OpcoesSintegra& o, const std::function<void(const LinhaDocumento&)>& cada)
{
    db::Statement s(ug::dmGlobal->Database1, sql);
    s.setParam(QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva);
    s.setParam(QStringLiteral("inicio"), o.inicio);
    s.setParam(QStringLiteral("fim"), o.fim);
    s.execute();
    while (s.fetch())
        cada(LinhaDocumento(s));
}

}  // namespace

QString InstrucaoRegistro50() { return instrucaoDocumentos(QString()); }
QString InstrucaoRegistro51() { return instrucaoDocumentos(QStringLiteral("having sum(L.BASE_CALCULO_IPI) > 0\n")); }

ArquivoSintegra MontaArquivoSintegra(const OpcoesSintegra& opcoes)
{
    if (ug::dmGlobal->ProdutoRepetidoPermitido())
        ug::MostraAviso(QStringLiteral("Verificar Parâmetros - Produto Repetido: Sintegra não permite documentos com "
                                       "produtos repetidos."),
                        false);
    ArquivoSintegra a;
    auto acrescentar = [&a](const QString& tipo, const QString& linha) {
        if (linha.size() != LarguraRegistro)
            throw std::logic_error(QStringLiteral("Registro %1 com %2 caracteres.").arg(tipo).arg(linha.size()).toStdString());
        a.linhas << linha;
        ++a.registros[tipo];
    };
    const Empresa empresa = empresaAtiva();
    acrescentar(QStringLiteral("10"), registro10(empresa, opcoes));
    acrescentar(QStringLiteral("11"), registro11(empresa));

    const QString sql50 = InstrucaoRegistro50();
    mostrarInstrucao(QStringLiteral("Registro 50"), sql50);
    lerDocumentos(sql50, opcoes, [&](const LinhaDocumento& d) {
        (d.saida() ? a.totalSaidas : a.totalEntradas) += d.contabil;
        acrescentar(QStringLiteral("50"), registro50(d));
    });
    const QString sql51 = InstrucaoRegistro51();
    mostrarInstrucao(QString(), sql51);
    lerDocumentos(sql51, opcoes, [&](const LinhaDocumento& d) { acrescentar(QStringLiteral("51"), registro51(d)); });

    acrescentar(QStringLiteral("90"), registro90(empresa, a.registros, int(a.linhas.size()) + 1));
    return a;
}

QString CaminhoArquivoSintegra()
{
    return QDir(ug::dmGlobal->sCaminhoSistema).filePath(QStringLiteral("SINTEGRA/SINTEGRA.TXT"));
}

}  // namespace ctb::fiscal_books
