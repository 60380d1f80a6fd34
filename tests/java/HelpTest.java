import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.List;

/**
 * The help client in the real virtual machine, with the shipped help browser and help pages
 * beside the shipped bridge. The frame class is loaded by a class loader of its own, so that
 * dropping the loader unloads the bridge; the browser must then end. What the browser shows is
 * read from the history it publishes in XDG_RUNTIME_DIR.
 */
public final class HelpTest {
    private static final long PATIENCE_NS = 60_000_000_000L;

    public static void main(String[] args) {
        String name = args[0];
        Check.run(name, () -> {
            switch (name) {
                case "ShowPagesThenUnload" -> showPagesThenUnload();
                default -> throw new IllegalArgumentException("no case " + name);
            }
        });
    }

    private static void showPagesThenUnload() throws Exception {
        Path runtime = Path.of(System.getenv("XDG_RUNTIME_DIR"));
        Files.createDirectories(runtime,
            PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        long pid = showPages();
        Check.that(Check.mapped("libKesvaDLLRun.so"), "the bridge is mapped");

        long deadline = System.nanoTime() + PATIENCE_NS;
        while ((Check.mapped("libKesvaDLLRun.so") || !ended(pid)) && System.nanoTime() < deadline) {
            System.gc();
            Thread.sleep(50);
        }
        Check.that(!Check.mapped("libKesvaDLLRun.so"), "the bridge is unloaded");
        Check.that(ended(pid), "the browser " + pid + " has ended");
    }

    // Shows the pages through a frame of a class loader that nothing holds afterwards; answers the
    // browser's process id.
    private static long showPages() throws Exception {
        URL jar = HelpTest.class.getProtectionDomain().getCodeSource().getLocation();
        try (URLClassLoader loader = new URLClassLoader(new URL[] {jar}, ClassLoader.getPlatformClassLoader())) {
            Class<?> frameClass = loader.loadClass("MainProjectFrame");
            Check.that(frameClass.getClassLoader() == loader, "the frame has a class loader of its own");
            Object frame = frameClass.getConstructor().newInstance();
            Method setup = frameClass.getMethod("SetupHelp", int.class, String.class, String.class, String.class);
            Method show = frameClass.getMethod("ShowHelpPage", String.class);

            Check.equal(0, setup.invoke(frame, 1, "KestravaHelp/qmhelp", "KestravaHelp/", "index.htm"), "SetupHelp");
            Check.equal(0, show.invoke(frame, (Object) null), "ShowHelpPage of null");
            Check.equal(0L, ProcessHandle.current().children().count(), "children after a null page");
            Check.equal(0, show.invoke(frame, "mainwindow.htm"), "ShowHelpPage");
            List<ProcessHandle> browsers = ProcessHandle.current().children()
                .filter(child -> child.info().command().orElse("").endsWith("/qmhelp")).toList();
            Check.equal(1, browsers.size(), "browsers started");
            long pid = browsers.get(0).pid();
            Path history = Path.of(System.getenv("XDG_RUNTIME_DIR"), "qmhelp", "history-" + pid);
            Path pages = Path.of(System.getProperty("java.library.path"), "KestravaHelp");
            String main = entry(pages.resolve("mainwindow.htm"), "The main window");
            awaitText(history, "1\r" + main);

            Check.equal(0, show.invoke(frame, "linechart.htm"), "ShowHelpPage");
            String chart = entry(pages.resolve("linechart.htm"), "The line chart");
            awaitText(history, "2\r" + main + chart);
            // Names beyond ASCII, one beyond the basic plane, arrive as UTF-8 (a page that does
            // not exist shows as one that says so).
            String name = "\u00e9t\u00e9\uD83D\uDE00.htm";
            Check.equal(0, show.invoke(frame, name), "ShowHelpPage");
            awaitText(history, "3\r" + main + chart + entry(pages.resolve(name), "Page not shown"));
            Check.equal(1L, ProcessHandle.current().children()
                .filter(child -> child.info().command().orElse("").endsWith("/qmhelp")).count(),
                "browsers after the second page");
            return pid;
        }
    }

    private static String entry(Path page, String title) {
        String url = "file://" + page;
        return url + "\r" + title + "\r" + url + "\r";
    }

    private static void awaitText(Path file, String expected) throws Exception {
        long deadline = System.nanoTime() + PATIENCE_NS;
        String text = "";
        while (System.nanoTime() < deadline) {
            text = Files.exists(file) ? Files.readString(file) : "";
            if (text.equals(expected))
                return;
            Thread.sleep(20);
        }
        Check.equal(expected, text, "history of the browser");
    }

    // Ended: no such process any more, or one that has ended and waits to be reaped.
    private static boolean ended(long pid) throws Exception {
        Path stat = Path.of("/proc", Long.toString(pid), "stat");
        if (!Files.exists(stat))
            return true;
        String text;
        try {
            text = Files.readString(stat);
        } catch (java.io.IOException gone) {
            return true;
        }
        int close = text.lastIndexOf(')');
        return close > 0 && close + 2 < text.length() && text.charAt(close + 2) == 'Z';
    }
}
