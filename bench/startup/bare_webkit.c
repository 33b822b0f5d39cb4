/* The smallest WebKitGTK window that loads a page the way Lumera does: the same proxy, the
 * same certificate exception, user agent and window size, an optional script injected at
 * document start, persistent website data in the given folders. The start-up benchmark
 * measures it beside Lumera, so that what Lumera adds over the engine itself shows.
 *
 *   bare_webkit --data DIR --cache DIR --proxy URL --certificate PEM --trust-host HOST ...
 *               --user-agent TEXT --size WIDTHxHEIGHT [--script FILE] [knobs] URL
 *
 * Knobs of the engine, to measure what each changes:
 *   --cache-model web-browser|document-browser|document-viewer
 *   --page-cache on|off                   the back/forward cache
 *   --web-memory-limit MB                 memory pressure settings of the web process
 *   --network-memory-limit MB             ... and of the network process
 *   --acceleration never|always           the hardware acceleration policy
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

#define MAX_HOSTS 32

struct options {
  const char *data;
  const char *cache;
  const char *proxy;
  const char *certificate;
  const char *hosts[MAX_HOSTS];
  int host_count;
  const char *user_agent;
  int width;
  int height;
  const char *script;
  const char *url;
  const char *cache_model;
  const char *page_cache;
  const char *acceleration;
  int web_memory_limit;
  int network_memory_limit;
};

static int usage(void) {
  fputs("usage: bare_webkit --data DIR --cache DIR --proxy URL --certificate PEM "
        "--trust-host HOST ... --user-agent TEXT --size WxH [--script FILE] URL\n",
        stderr);
  return 2;
}

static int parse(int argc, char **argv, struct options *o) {
  for (int i = 1; i < argc; ++i) {
    const char *flag = argv[i];
    if (flag[0] != '-') {
      o->url = flag;
      continue;
    }
    if (i + 1 >= argc) return 0;
    const char *value = argv[++i];
    if (strcmp(flag, "--data") == 0) {
      o->data = value;
    } else if (strcmp(flag, "--cache") == 0) {
      o->cache = value;
    } else if (strcmp(flag, "--proxy") == 0) {
      o->proxy = value;
    } else if (strcmp(flag, "--certificate") == 0) {
      o->certificate = value;
    } else if (strcmp(flag, "--trust-host") == 0 && o->host_count < MAX_HOSTS) {
      o->hosts[o->host_count++] = value;
    } else if (strcmp(flag, "--user-agent") == 0) {
      o->user_agent = value;
    } else if (strcmp(flag, "--size") == 0) {
      if (sscanf(value, "%dx%d", &o->width, &o->height) != 2) return 0;
    } else if (strcmp(flag, "--script") == 0) {
      o->script = value;
    } else if (strcmp(flag, "--acceleration") == 0) {
      o->acceleration = value;
    } else if (strcmp(flag, "--cache-model") == 0) {
      o->cache_model = value;
    } else if (strcmp(flag, "--page-cache") == 0) {
      o->page_cache = value;
    } else if (strcmp(flag, "--web-memory-limit") == 0) {
      o->web_memory_limit = atoi(value);
    } else if (strcmp(flag, "--network-memory-limit") == 0) {
      o->network_memory_limit = atoi(value);
    } else {
      return 0;
    }
  }
  return o->url != NULL && o->data != NULL && o->cache != NULL;
}

static WebKitWebContext *make_context(const struct options *o) {
  WebKitWebsiteDataManager *manager = webkit_website_data_manager_new(
      "base-data-directory", o->data, "base-cache-directory", o->cache, NULL);
  if (o->proxy != NULL) {
    WebKitNetworkProxySettings *proxy = webkit_network_proxy_settings_new(o->proxy, NULL);
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                           proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  if (o->network_memory_limit > 0) {
    WebKitMemoryPressureSettings *pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, o->network_memory_limit);
    webkit_website_data_manager_set_memory_pressure_settings(pressure);
    webkit_memory_pressure_settings_free(pressure);
  }
  WebKitMemoryPressureSettings *web_pressure = NULL;
  if (o->web_memory_limit > 0) {
    web_pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(web_pressure, o->web_memory_limit);
  }
  WebKitWebContext *context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                   "memory-pressure-settings", web_pressure, NULL));
  if (web_pressure != NULL) webkit_memory_pressure_settings_free(web_pressure);
  g_object_unref(manager);
  if (o->cache_model != NULL) {
    webkit_web_context_set_cache_model(
        context, strcmp(o->cache_model, "document-viewer") == 0   ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER
                 : strcmp(o->cache_model, "document-browser") == 0 ? WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER
                                                                  : WEBKIT_CACHE_MODEL_WEB_BROWSER);
  }
  if (o->certificate != NULL) {
    GError *error = NULL;
    GTlsCertificate *certificate = g_tls_certificate_new_from_file(o->certificate, &error);
    if (certificate == NULL) {
      fprintf(stderr, "bare_webkit: %s\n", error->message);
      g_error_free(error);
    } else {
      for (int i = 0; i < o->host_count; ++i) {
        webkit_web_context_allow_tls_certificate_for_host(context, certificate, o->hosts[i]);
      }
      g_object_unref(certificate);
    }
  }
  return context;
}

static WebKitUserContentManager *make_content(const struct options *o) {
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  if (o->script == NULL) return content;
  gchar *source = NULL;
  GError *error = NULL;
  if (!g_file_get_contents(o->script, &source, NULL, &error)) {
    fprintf(stderr, "bare_webkit: %s\n", error->message);
    g_error_free(error);
    return content;
  }
  WebKitUserScript *script =
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_free(source);
  return content;
}

int main(int argc, char **argv) {
  struct options o = {.width = 450, .height = 1080};
  if (!parse(argc, argv, &o)) return usage();
  gtk_init(&argc, &argv);

  WebKitWebContext *context = make_context(&o);
  WebKitUserContentManager *content = make_content(&o);
  WebKitSettings *settings = webkit_settings_new();
  if (o.user_agent != NULL) webkit_settings_set_user_agent(settings, o.user_agent);
  if (o.acceleration != NULL) {
    webkit_settings_set_hardware_acceleration_policy(
        settings, strcmp(o.acceleration, "never") == 0 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                        : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  }
  if (o.page_cache != NULL) {
    webkit_settings_set_enable_page_cache(settings, strcmp(o.page_cache, "off") != 0);
  }

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare WebKit");
  gtk_window_set_default_size(GTK_WINDOW(window), o.width, o.height);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings",
                                            settings, NULL));
  g_object_unref(context);
  g_object_unref(content);
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), o.url);
  gtk_main();
  return 0;
}
