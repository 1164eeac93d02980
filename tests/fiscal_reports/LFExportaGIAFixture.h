#pragma once
// The GIA file's tests: book lines of February 2024 by CFOP, the company's data
// as the file takes it, and the files shown.

#include "ArquivosEntrega.h"
#include "Controls.h"
#include "FiscalFixture.h"
#include "Udatamod.h"
#include "uArquivoTexto.h"

#include <QApplication>
#include <QLabel>
#include <QDate>
#include <QStringList>
#include <optional>

namespace ctb::test {

// One book line under its own document; exits take the document date, entries
// the movement date, both `data` here.
struct MovGIA {
    QString mov = "E";
    QString cfop = "01102";
    QString operacao = "101";
    const char* valor = "1000";
    const char* base = "1000";
    const char* icms = "180";
    const char* isento = "0";
    std::optional<const char*> ajustes = std::nullopt;  // GIAVALORAJUSTES; none: null
    QString serie = "01";
    QDate data = QDate(2024, 2, 10);
    QString cancelado = "N";  // the document's and its line's
    QString situacao;         // FMNFCODSITUACAO; "04": denied
};

inline Currency dinheiroGIA(const char* texto) { return *Currency::parse(texto); }

// The golden month's two rows.
inline const MovGIA EntradaGIA{};
inline const MovGIA SaidaGIA{.mov = "S", .cfop = "05102", .operacao = "501", .valor = "1666.67", .base = "1666.67",
                             .icms = "300"};

inline void operacoesGIA(FiscalFixture& fx)
{
    fx.operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
    fx.operacao({.codigo = "201", .cfop = "02102", .tipo = "5"});
    fx.operacao({.codigo = "501", .cfop = "05102"});
}

inline void lancarGIA(FiscalFixture& fx, const MovGIA& m)
{
    const QDateTime dia(m.data, QTime(0, 0));
    const int doc = fx.documentoLivro({.operacao = m.mov,
                                       .cancelado = m.cancelado,
                                       .documento = "000100",
                                       .emitente = "00001",
                                       .serie = m.serie,
                                       .colunas = {{"FMNFAPURACAO", "A"},
                                                   {"MELOCAL", "01"},
                                                   {"FMNFDATADOCUMENTO", dia},
                                                   {"FMNFDATAMOVIMENTO", dia},
                                                   {"FMNFCODSITUACAO", m.situacao.isEmpty() ? db::Value()
                                                                                            : db::Value(m.situacao)}}});
    fx.linhaLivro({.documento = doc,
                   .cfop = m.cfop,
                   .movimento = m.mov,
                   .cancelado = m.cancelado,
                   .valor = dinheiroGIA(m.valor),
                   .base = dinheiroGIA(m.base),
                   .icms = dinheiroGIA(m.icms),
                   .numero = "000100",
                   .emitente = "00001",
                   .operacao = m.operacao,
                   .serie = m.serie,
                   .filial = "01",
                   .isento = dinheiroGIA(m.isento),
                   .colunas = {{"DATA_DOC_FIS", dia},
                               {"DATA_MOV_ENT", dia},
                               {"GIAVALORAJUSTES", m.ajustes ? db::Value(dinheiroGIA(*m.ajustes)) : db::Value()}}});
}

// The company's registration, CNPJ, name and phone; the base module reads them again.
struct EmpresaGIA {
    QString ie = "123456789";
    QString cnpj = "12.345.678/0001-99";
    QString nome = "EMPRESA EXEMPLO LTDA";
    QString fone = "1133334444";
};
inline void empresaGIA(ug::TdmGlobal& dm, const EmpresaGIA& e)
{
    dm.Database1.execute("update EA set INSC_EST = :ie, CICCGC = :cnpj, FONE = :fone where CODIGO = "
                         "(select PAEMPLOCAL from AUGC01PA where PACODIGO = 1)",
                         {{"ie", e.ie}, {"cnpj", e.cnpj}, {"fone", e.fone}});
    dm.Database1.execute("update AUGC01PA set PAEMPRAZAO = :nome where PACODIGO = 1", {{"nome", e.nome}});
    dm.quEmpresa.close();
}


// The due date asked with its own title and prompt, typed and confirmed.
inline auto respondeData(const QDate& data)
{
    return [data](ui::Form& f) {
        EXPECT_EQ(f.caption(), "GIA - Anexo X");
        QStringList textos;
        for (const QLabel* l : f.findChildren<QLabel*>())
            textos << l->text();
        EXPECT_TRUE(textos.contains("Informe a Data de Vencimento do ICMS a Recolher."))
            << textos.join('|').toStdString();
        f.findChild<ui::DateEdit*>("deData")->setDate(data);
        f.findChild<ui::Button*>("btOK")->click();
    };
}

// The text viewer open on a file, or nullptr.
inline QWidget* visorTexto()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "fmVisualizadorTexto" && w->isVisible())
            return w;
    return nullptr;
}

// The export's tests over the window fixture `Base`: the month's operations, the
// company's data, and the files shown kept rather than opened.
template <class Base>
class ExportaGIATest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        operacoesGIA(*this->fx);
        empresaGIA(*this->dm, {});
        ug::DefinirMostrarArquivo([this](const QString& arquivo) { mostrados << arquivo; });
    }
    void TearDown() override
    {
        ug::DefinirMostrarArquivo(nullptr);
        Base::TearDown();
    }

    // The question answered, the due date given, the notice naming `arquivo`.
    void esperarExportacao(const QString& resposta, const QString& arquivo, const QDate& vencimento = {2024, 3, 20})
    {
        this->driver.expectQuestion("GIA para Retificação?", resposta)
            .expectForm("fmSelecionaData", respondeData(vencimento))
            .expectWarning("Arquivo de exportação gerado com sucesso: [" + arquivo + "].");
    }

    QStringList mostrados;
};

}  // namespace ctb::test
