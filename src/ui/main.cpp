#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("ポルテナ　 Ver1.1.1"));
    window.resize(1024, 740);
    window.show();
    return app.exec();
}
